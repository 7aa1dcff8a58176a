#pragma once

#include "platform/Logging.h"

#include <cstddef>
#include <vector>

namespace wendlo {

// Keeps the messages logged before the program's own sink exists, so that none is lost: the sink that
// takes over is handed them in order (see `replay`), and a program that ends before then can still
// print why. Keeps the first `capacity` messages and counts the rest.
class BufferedLogSink final : public LogSink {
public:
    static constexpr std::size_t capacity = 256;

    void receive(const LogRecord& record) override;

    // Hands every kept message to `sink`, then a line saying how many did not fit, if any, and forgets
    // them.
    void replay(LogSink& sink);

private:
    std::vector<LogRecord> records_;
    std::size_t overflow_ = 0;
};

} // namespace wendlo
