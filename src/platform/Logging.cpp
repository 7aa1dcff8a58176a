#include "platform/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace wendlo {

namespace {

// A function-local static is built on first use, so logging works even while other globals are
// being initialised. It starts null, which discards messages until a sink is installed.
std::shared_ptr<LogSink>& currentSink() {
    static std::shared_ptr<LogSink> sink;
    return sink;
}

// Skips the annotation and length modifiers of a placeholder already checked at compile time.
std::size_t skipPlaceholder(std::string_view format, std::size_t position) {
    // The search for '}' relies on the compile-time check, which rejects an unclosed annotation.
    if (position < format.size() && format[position] == '{') {
        position = format.find('}', position) + 1;
    }
    while (position < format.size() && (format[position] == 'h' || format[position] == 'l')) {
        ++position;
    }
    return position;
}

// The argument's kind picks the field to read; `conversion` matters only for unsigned values,
// where 'x' selects hexadecimal.
void appendArgument(std::string& out, const logformat::Argument& argument, char conversion) {
    using logformat::ArgumentKind;
    switch (argument.kind) {
    case ArgumentKind::string:
        out.append(argument.text);
        break;
    case ArgumentKind::boolean:
        out.append(argument.signedValue ? "true" : "false");
        break;
    case ArgumentKind::int32:
    case ArgumentKind::int64:
        out.append(std::to_string(argument.signedValue));
        break;
    default:
        if (conversion == 'x') {
            char buffer[24];
            std::snprintf(buffer, sizeof buffer, "%llx",
                          static_cast<unsigned long long>(argument.unsignedValue));
            out.append(buffer);
        } else {
            out.append(std::to_string(argument.unsignedValue));
        }
        break;
    }
}

} // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::error:
        return "error";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

// Copies plain characters, turns "%%" into one '%', and lets each placeholder take the next
// argument. For example "%{public}s: %d%%" with "load" and 40 gives "load: 40%".
std::string logformat::render(std::string_view format, const Argument* arguments, std::size_t count) {
    std::string out;
    out.reserve(format.size() + 16 * count);
    std::size_t next = 0;
    for (std::size_t position = 0; position < format.size();) {
        const char character = format[position++];
        if (character != '%') {
            out.push_back(character);
            continue;
        }
        if (position < format.size() && format[position] == '%') {
            out.push_back('%');
            ++position;
            continue;
        }
        position = skipPlaceholder(format, position);
        const char conversion = position < format.size() ? format[position++] : 's';
        // A placeholder with no argument left adds nothing to the text.
        if (next < count) {
            appendArgument(out, arguments[next++], conversion);
        }
    }
    return out;
}

void Logger::emit(LogLevel level, std::string_view format, const logformat::Argument* arguments,
                  std::size_t count) const {
    // The local copy keeps the sink alive through `receive`, even if that call installs another
    // one. Checking for null before rendering spares discarded messages the formatting work.
    const std::shared_ptr<LogSink> sink = currentSink();
    if (!sink) {
        return;
    }
    sink->receive(LogRecord{category_, level, logformat::render(format, arguments, count)});
}

// After the swap the parameter holds the former sink, which lets the caller put it back later.
std::shared_ptr<LogSink> installLogSink(std::shared_ptr<LogSink> sink) {
    std::swap(currentSink(), sink);
    return sink;
}

// An empty category selects the records of every category.
std::vector<std::string> RecordingLogSink::texts(std::string_view category) const {
    std::vector<std::string> texts;
    for (const LogRecord& record : records_) {
        if (category.empty() || record.category == category) {
            texts.push_back(record.text);
        }
    }
    return texts;
}

// All three must match exactly; `text` is compared whole, not as a substring.
bool RecordingLogSink::contains(std::string_view category, LogLevel level, std::string_view text) const {
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& record) {
        return record.category == category && record.level == level && record.text == text;
    });
}

std::size_t RecordingLogSink::count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(
        records_.begin(), records_.end(), [&](const LogRecord& record) { return record.text == text; }));
}

StandardErrorLogSink::StandardErrorLogSink(Clock clock, LogLevel minimumLevel)
    : clock_(std::move(clock)), minimumLevel_(minimumLevel) {}

std::string localTimestamp(Date date) {
    constexpr double referenceDateInUnixTime = 978307200.0;
    const double unixSeconds = date.secondsSinceReferenceDate() + referenceDateInUnixTime;
    double whole = std::floor(unixSeconds);
    int milliseconds = static_cast<int>(std::lround((unixSeconds - whole) * 1000));
    if (milliseconds == 1000) {
        whole += 1;
        milliseconds = 0;
    }
    const auto time = static_cast<std::time_t>(whole);
    std::tm local{};
    if (!localtime_r(&time, &local)) {
        return "?";
    }
    char dateAndTime[32];
    char offset[8];
    std::strftime(dateAndTime, sizeof dateAndTime, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(offset, sizeof offset, "%z", &local); // +hhmm
    const std::string zone(offset);
    char line[64];
    std::snprintf(line, sizeof line, "%s.%03d%s", dateAndTime, milliseconds,
                  zone.size() == 5 ? (zone.substr(0, 3) + ":" + zone.substr(3)).c_str() : zone.c_str());
    return line;
}

void StandardErrorLogSink::receive(const LogRecord& record) {
    if (record.level < minimumLevel_) {
        return;
    }
    const std::string time = clock_ ? localTimestamp(clock_()) : std::string("-");
    std::fprintf(stderr, "%s %.*s.%.*s [%.*s] %s\n", time.c_str(), static_cast<int>(loggingSubsystem.size()),
                 loggingSubsystem.data(), static_cast<int>(record.category.size()), record.category.data(),
                 static_cast<int>(logLevelName(record.level).size()), logLevelName(record.level).data(),
                 record.text.c_str());
}

} // namespace wendlo
