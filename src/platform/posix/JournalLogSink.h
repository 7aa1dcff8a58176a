#pragma once

#include "platform/Logging.h"

namespace wendlo {

// Sends each message to the systemd journal with its category and level as fields
// (WENDLO_CATEGORY, PRIORITY), under the identifier "wendlo".
class JournalLogSink final : public LogSink {
public:
    explicit JournalLogSink(LogLevel minimumLevel = LogLevel::info) : minimumLevel_(minimumLevel) {}
    void receive(const LogRecord& record) override;

    // Whether a journal is listening on this machine.
    static bool isJournalAvailable();

private:
    LogLevel minimumLevel_;
};

} // namespace wendlo
