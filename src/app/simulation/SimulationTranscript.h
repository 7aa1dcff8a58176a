#pragma once

#include "platform/Logging.h"

#include <string>
#include <vector>

namespace wendlo {

// The lines a simulation prints, in the order things happened: each log line as
// "[category] level: text", interleaved with what the overlay showed.
class SimulationTranscript final : public LogSink {
public:
    void receive(const LogRecord& record) override;
    void append(std::string line) { lines_.push_back(std::move(line)); }
    // Hands over the lines gathered since the last call.
    std::vector<std::string> takeLines();

private:
    std::vector<std::string> lines_;
};

} // namespace wendlo
