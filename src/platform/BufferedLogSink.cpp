#include "platform/BufferedLogSink.h"

#include <string>
#include <utility>

namespace wendlo {

void BufferedLogSink::receive(const LogRecord& record) {
    if (records_.size() < capacity) {
        records_.push_back(record);
    } else {
        ++overflow_;
    }
}

void BufferedLogSink::replay(LogSink& sink) {
    for (const LogRecord& record : std::exchange(records_, {})) {
        sink.receive(record);
    }
    if (const std::size_t lost = std::exchange(overflow_, 0)) {
        sink.receive(
            LogRecord{LogCategory::lifecycle, LogLevel::error,
                      std::to_string(lost) + " earlier log messages did not fit in the start-up buffer"});
    }
}

} // namespace wendlo
