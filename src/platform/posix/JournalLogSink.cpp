/*
 * Turns a log record into one structured journal entry: records below the minimum level are
 * dropped, the rest get a syslog priority from their level, and text, category and subsystem
 * travel as separate fields.
 */
#include "platform/posix/JournalLogSink.h"

#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace wendlo {

void JournalLogSink::receive(const LogRecord& record) {
    if (record.level < minimumLevel_) {
        return;
    }
    const int priority = record.level == LogLevel::error  ? LOG_ERR
                         : record.level == LogLevel::info ? LOG_INFO
                                                          : LOG_DEBUG;
    const std::string category(record.category);
    // The subsystem goes out as length and pointer, so it needs no terminating NUL; the closing
    // nullptr ends the argument list.
    sd_journal_send("MESSAGE=%s", record.text.c_str(), "PRIORITY=%i", priority, "WENDLO_CATEGORY=%s",
                    category.c_str(), "WENDLO_SUBSYSTEM=%.*s", static_cast<int>(loggingSubsystem.size()),
                    loggingSubsystem.data(), "SYSLOG_IDENTIFIER=wendlo", nullptr);
}

bool JournalLogSink::isJournalAvailable() {
    struct stat status {};
    return stat("/run/systemd/journal/socket", &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace wendlo
