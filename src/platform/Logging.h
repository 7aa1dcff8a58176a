#pragma once

#include "platform/Date.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace wendlo {

// The stand-in for the unified logging system. Messages are written with the platform's format
// strings ("%{public}s", "%d", "%{bool,public}d", …) and rendered as it renders them; the arguments
// are checked against the placeholders when the program is compiled, so a mismatch cannot pass.

inline constexpr std::string_view loggingSubsystem = "tech.quillon.wendlo";

namespace LogCategory {
inline constexpr std::string_view lifecycle = "lifecycle";
inline constexpr std::string_view windowEnumeration = "windowenumeration";
inline constexpr std::string_view recencyTracking = "recencytracking";
inline constexpr std::string_view windowActivation = "windowactivation";
inline constexpr std::string_view shortcutInterception = "shortcutinterception";
inline constexpr std::string_view overlay = "overlay";
inline constexpr std::string_view thumbnailCapture = "thumbnailcapture";
inline constexpr std::string_view launcher = "launcher";
inline constexpr std::string_view permission = "permission";
inline constexpr std::string_view softwareUpdates = "softwareupdates";
inline constexpr std::string_view diagnostics = "diagnostics";
inline constexpr std::string_view preferences = "preferences";
} // namespace LogCategory

enum class LogLevel { debug, info, error };
std::string_view logLevelName(LogLevel level);

struct LogRecord {
    std::string_view category; // one of LogCategory, which live for the whole program
    LogLevel level;
    std::string text;
    friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// Where rendered messages go. Exactly one sink is current at a time (see `installLogSink`).
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void receive(const LogRecord& record) = 0;
};

// Keeps every message in order, for tests.
class RecordingLogSink final : public LogSink {
public:
    void receive(const LogRecord& record) override { records_.push_back(record); }
    const std::vector<LogRecord>& records() const { return records_; }
    std::vector<std::string> texts(std::string_view category = {}) const;
    bool contains(std::string_view category, LogLevel level, std::string_view text) const;
    std::size_t count(std::string_view text) const;
    void clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
};

// "2027-01-03T07:31:02.125+01:00": the date as local wall-clock time in ISO 8601, to the millisecond,
// with the zone's offset.
std::string localTimestamp(Date date);

// One line a message on standard error: local time (ISO 8601), category, level, text.
class StandardErrorLogSink final : public LogSink {
public:
    explicit StandardErrorLogSink(Clock clock, LogLevel minimumLevel = LogLevel::info);
    void receive(const LogRecord& record) override;

private:
    Clock clock_;
    LogLevel minimumLevel_;
};

// Makes `sink` current and answers the one it replaces; null discards every message.
std::shared_ptr<LogSink> installLogSink(std::shared_ptr<LogSink> sink);

// Installs a sink for one scope and puts the previous one back at its end.
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : previous_(installLogSink(std::move(sink))) {}
    ~ScopedLogSink() { installLogSink(std::move(previous_)); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    std::shared_ptr<LogSink> previous_;
};

namespace logformat {

enum class ArgumentKind { string, int32, uint32, int64, uint64, uint8, boolean, unsupported };

template <class T>
consteval ArgumentKind argumentKind() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return ArgumentKind::boolean;
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*> ||
                         std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        return ArgumentKind::string;
    } else if constexpr (std::is_same_v<U, std::int32_t>) {
        return ArgumentKind::int32;
    } else if constexpr (std::is_same_v<U, std::uint32_t>) {
        return ArgumentKind::uint32;
    } else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, long long>) {
        return ArgumentKind::int64;
    } else if constexpr (std::is_same_v<U, unsigned long> || std::is_same_v<U, unsigned long long>) {
        return ArgumentKind::uint64;
    } else if constexpr (std::is_same_v<U, std::uint8_t>) {
        return ArgumentKind::uint8;
    } else {
        return ArgumentKind::unsupported;
    }
}

// Reads the placeholder that starts at format[position] (just after its '%'); answers its kind and
// moves `position` past it. `unsupported` for anything the logging system would not accept.
consteval ArgumentKind readPlaceholder(std::string_view format, std::size_t& position) {
    bool boolean = false;
    if (position < format.size() && format[position] == '{') {
        const std::size_t end = format.find('}', position);
        if (end == std::string_view::npos) {
            return ArgumentKind::unsupported;
        }
        boolean = format.substr(position + 1, end - position - 1).find("bool") != std::string_view::npos;
        position = end + 1;
    }
    std::string_view length;
    const std::size_t lengthStart = position;
    while (position < format.size() && (format[position] == 'h' || format[position] == 'l')) {
        ++position;
    }
    length = format.substr(lengthStart, position - lengthStart);
    if (position >= format.size()) {
        return ArgumentKind::unsupported;
    }
    const char conversion = format[position++];
    if (conversion == 's' && length.empty() && !boolean) {
        return ArgumentKind::string;
    }
    if (conversion == 'd' || conversion == 'i') {
        if (boolean) {
            return length.empty() ? ArgumentKind::boolean : ArgumentKind::unsupported;
        }
        if (length.empty()) {
            return ArgumentKind::int32;
        }
        if (length == "l" || length == "ll") {
            return ArgumentKind::int64;
        }
        return ArgumentKind::unsupported;
    }
    if ((conversion == 'u' || conversion == 'x') && !boolean) {
        if (length.empty()) {
            return ArgumentKind::uint32;
        }
        if (length == "l" || length == "ll") {
            return ArgumentKind::uint64;
        }
        if (length == "hh") {
            return ArgumentKind::uint8;
        }
    }
    return ArgumentKind::unsupported;
}

template <class... Args>
consteval bool formatMatches(std::string_view format) {
    constexpr std::array<ArgumentKind, sizeof...(Args)> kinds{argumentKind<Args>()...};
    std::size_t next = 0;
    for (std::size_t position = 0; position < format.size();) {
        if (format[position++] != '%') {
            continue;
        }
        if (position < format.size() && format[position] == '%') {
            ++position;
            continue;
        }
        const ArgumentKind expected = readPlaceholder(format, position);
        if (expected == ArgumentKind::unsupported || next >= kinds.size() || kinds[next] != expected) {
            return false;
        }
        ++next;
    }
    return next == kinds.size();
}

// Deliberately not constexpr: reached while checking a format at compile time, it stops the build
// with its name as the message. It never runs.
inline void logFormatPlaceholdersDoNotMatchTheArguments() {}

// A format string whose placeholders were checked against the argument types at compile time.
template <class... Args>
struct CheckedFormat {
    template <class Text>
    requires std::is_convertible_v<const Text&, std::string_view>
    consteval CheckedFormat(const Text& format) : text(format) {
        if (!formatMatches<Args...>(text)) {
            logFormatPlaceholdersDoNotMatchTheArguments();
        }
    }
    std::string_view text;
};

struct Argument {
    ArgumentKind kind;
    std::string_view text;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
};

template <class T>
Argument makeArgument(const T& value) {
    constexpr ArgumentKind kind = argumentKind<std::decay_t<T>>();
    if constexpr (kind == ArgumentKind::string) {
        return {kind, std::string_view(value)};
    } else if constexpr (kind == ArgumentKind::boolean) {
        return {kind, {}, value ? 1 : 0};
    } else if constexpr (kind == ArgumentKind::int32 || kind == ArgumentKind::int64) {
        return {kind, {}, static_cast<std::int64_t>(value)};
    } else {
        return {kind, {}, 0, static_cast<std::uint64_t>(value)};
    }
}

// Renders a checked format with its arguments as the logging system shows the message.
std::string render(std::string_view format, const Argument* arguments, std::size_t count);

} // namespace logformat

// Renders a message outside of any logger (tests, the simulate command's replay).
template <class... Args>
std::string renderLogMessage(logformat::CheckedFormat<std::type_identity_t<std::decay_t<Args>>...> format,
                             const Args&... arguments) {
    const std::array<logformat::Argument, sizeof...(Args)> rendered{logformat::makeArgument(arguments)...};
    return logformat::render(format.text, rendered.data(), rendered.size());
}

// A logger of one category of the subsystem "tech.quillon.wendlo". Cheap to copy and to keep.
class Logger {
public:
    constexpr explicit Logger(std::string_view category) : category_(category) {}
    std::string_view category() const { return category_; }

    template <class... Args>
    void debug(logformat::CheckedFormat<std::type_identity_t<std::decay_t<Args>>...> format,
               const Args&... arguments) const {
        write(LogLevel::debug, format.text, arguments...);
    }
    template <class... Args>
    void info(logformat::CheckedFormat<std::type_identity_t<std::decay_t<Args>>...> format,
              const Args&... arguments) const {
        write(LogLevel::info, format.text, arguments...);
    }
    template <class... Args>
    void error(logformat::CheckedFormat<std::type_identity_t<std::decay_t<Args>>...> format,
               const Args&... arguments) const {
        write(LogLevel::error, format.text, arguments...);
    }

private:
    template <class... Args>
    void write(LogLevel level, std::string_view format, const Args&... arguments) const {
        const std::array<logformat::Argument, sizeof...(Args)> rendered{
            logformat::makeArgument(arguments)...};
        emit(level, format, rendered.data(), rendered.size());
    }
    void emit(LogLevel level, std::string_view format, const logformat::Argument* arguments,
              std::size_t count) const;

    std::string_view category_;
};

} // namespace wendlo
