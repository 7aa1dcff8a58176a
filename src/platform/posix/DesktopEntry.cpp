/*
 * Turns desktop entry text into groups of raw key and value pairs, and Exec values into argument
 * vectors. Strict and lenient parsing share one line reader, which reports whether a line kept the
 * rules; the strict reading gives up at the first bad line, while the lenient one goes on. Escapes
 * are undone in two layers: the string escapes when a value is fetched, then the quoting when it
 * is split into arguments. Writing a command takes the reverse order, quoting each argument first
 * and escaping the whole value afterwards.
 */
#include "platform/posix/DesktopEntry.h"

#include <algorithm>

namespace wendlo {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto isBlank = [](char character) { return character == ' ' || character == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    // The carriage return is dropped at the end only, so files with CRLF line endings read the
    // same as others.
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Letters, digits and "-", optionally followed by a locale in brackets.
bool isValidKey(std::string_view key) {
    const std::size_t bracket = key.find('[');
    const std::string_view name = key.substr(0, bracket);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char character) {
            return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
                   (character >= '0' && character <= '9') || character == '-';
        })) {
        return false;
    }
    // The locale needs at least one character, and the first bracket after the opening one must
    // end the key: "Name[de]" passes, while "Name[]" and "Name[d]e]" do not.
    return bracket == std::string_view::npos || (key.back() == ']' && key.size() > bracket + 2 &&
                                                 key.find_first_of("[]", bracket + 1) == key.size() - 1);
}

// The cast lets the bytes of non-ASCII UTF-8 characters through, which a signed char would show as
// negative and so below 0x20.
bool isGroupNameCharacter(char character) {
    return character != '[' && character != ']' && static_cast<unsigned char>(character) >= 0x20 &&
           character != 0x7F;
}

constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view fieldCodes = "fFuUickdDnNvm";

} // namespace

// The pointer leads into `entries` and stops being valid once that vector grows or the group goes
// away.
const std::string* DesktopEntry::Group::rawValue(std::string_view key) const {
    for (const auto& [entryKey, value] : entries) {
        if (entryKey == key) {
            return &value;
        }
    }
    return nullptr;
}

namespace {

// Reads one line (trimmed) into `entry`; false when it breaks the rules. `current` is the group that
// keys go to, none before the first group and after a malformed header.
bool readLine(DesktopEntry& entry, std::optional<std::size_t>& current, std::string_view line, bool lenient) {
    if (line.empty() || line.front() == '#') {
        return true;
    }
    // Matters for the lenient reading, as the strict one has checked the whole text beforehand. An
    // unreadable header closes the current group, so the keys below it do not land in the group
    // before.
    if (!isValidUtf8(line)) {
        if (line.front() == '[') {
            current.reset();
        }
        return false;
    }
    if (line.front() == '[') {
        // `name` still includes the closing bracket, so a size of 2 means one real character:
        // "[A]" leaves "A]", and "[]" leaves only "]" and is refused.
        const std::string_view name = line.substr(1, line.size() - 1);
        if (line.back() != ']' || name.size() < 2 ||
            !std::all_of(name.begin(), name.end() - 1, isGroupNameCharacter)) {
            current.reset();
            return false;
        }
        const std::string_view groupName = name.substr(0, name.size() - 1);
        for (std::size_t index = 0; index < entry.groups.size(); ++index) {
            if (entry.groups[index].name == groupName) {
                current = index;
                // The group is selected in both readings, but a strict one treats the repetition
                // as an error.
                return lenient;
            }
        }
        entry.groups.push_back({std::string(groupName), {}});
        // An index is kept, not a pointer, because adding a group may move the others in memory.
        current = entry.groups.size() - 1;
        return true;
    }
    // The first "=" separates key from value, so a value may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !current) {
        return false;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    DesktopEntry::Group& group = entry.groups[*current];
    if (!isValidKey(key) || group.rawValue(key)) {
        return false;
    }
    group.entries.emplace_back(std::string(key), std::string(trimmed(line.substr(equals + 1))));
    return true;
}

std::optional<DesktopEntry> read(std::string_view text, bool lenient) {
    DesktopEntry entry;
    std::optional<std::size_t> current;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack a newline; the rest of the text is then consumed, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!readLine(entry, current, line, lenient) && !lenient) {
            return std::nullopt;
        }
    }
    return entry;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text) {
    if (!isValidUtf8(text)) { // comments included
        return std::nullopt;
    }
    return read(text, false);
}

DesktopEntry DesktopEntry::parseLenient(std::string_view text) {
    // With `lenient` set, `read` has no path that returns nothing, so the result can be
    // dereferenced.
    return *read(text, true);
}

const DesktopEntry::Group* DesktopEntry::group(std::string_view name) const {
    for (const Group& candidate : groups) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

std::optional<std::string> DesktopEntry::string(std::string_view key) const {
    const Group* main = group(desktopEntryGroupName);
    const std::string* value = main ? main->rawValue(key) : nullptr;
    return value ? std::optional(unescapeDesktopEntryString(*value)) : std::nullopt;
}

// Compares the raw value exactly, so "True" or "1" gives nothing, just as a missing key does.
std::optional<bool> DesktopEntry::boolean(std::string_view key) const {
    const Group* main = group(desktopEntryGroupName);
    const std::string* value = main ? main->rawValue(key) : nullptr;
    if (value && (*value == "true" || *value == "false")) {
        return *value == "true";
    }
    return std::nullopt;
}

// Uses the strict rules. A file value of "\\$5" in double quotes first loses one backslash to the
// string escapes, then the other to the quoting, and the argument is $5.
std::optional<std::vector<std::string>> DesktopEntry::commandLine() const {
    const std::optional<std::string> exec = string("Exec");
    return exec ? execArguments(*exec) : std::nullopt;
}

std::string unescapeDesktopEntryString(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        // A lone backslash at the end has nothing to escape and is kept.
        if (value[index] != '\\' || index + 1 == value.size()) {
            result.push_back(value[index]);
            continue;
        }
        // Both characters are consumed together, so two backslashes followed by "n" give a
        // backslash and an "n", not a newline.
        switch (const char escaped = value[++index]) {
        case 's':
            result.push_back(' ');
            break;
        case 'n':
            result.push_back('\n');
            break;
        case 't':
            result.push_back('\t');
            break;
        case 'r':
            result.push_back('\r');
            break;
        case '\\':
            result.push_back('\\');
            break;
        default: // not an escape of string values: kept as written, for the list and Exec rules
            result.push_back('\\');
            result.push_back(escaped);
        }
    }
    return result;
}

// Every backslash is doubled, so unescaping cannot mistake one from the original text for the
// start of an escape.
std::string escapeDesktopEntryString(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        switch (const char character = value[index]) {
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\r':
            result += "\\r";
            break;
        case ' ': // trimmed away by readers at the start of a value
            result += index == 0 ? "\\s" : " ";
            break;
        default:
            result.push_back(character);
        }
    }
    return result;
}

std::optional<std::vector<std::string>> execArguments(std::string_view exec, const ExecOptions& options) {
    const bool lenient = options.lenient;
    const auto separates = [lenient](char character) {
        return character == ' ' || (lenient && character == '\t');
    };
    std::vector<std::string> arguments;
    std::size_t index = 0;
    while (index < exec.size()) {
        if (separates(exec[index])) {
            ++index;
            continue;
        }
        std::string argument;
        // Tells an argument written as "" in the value, which is kept though empty, from one whose
        // field codes expanded to nothing, which is dropped.
        bool quoted = false;
        // Quoted and unquoted stretches that touch form one argument: a"b c"d becomes "ab cd".
        while (index < exec.size() && !separates(exec[index])) {
            const char character = exec[index];
            if (character == '"') {
                quoted = true;
                for (++index;; ++index) {
                    if (index >= exec.size()) {
                        return std::nullopt;
                    }
                    if (exec[index] == '"') {
                        ++index;
                        break;
                    }
                    const bool escapes =
                        index + 1 < exec.size() &&
                        std::string_view("\"`$\\").find(exec[index + 1]) != std::string_view::npos;
                    // An escape, or a doubled "%" in the strict reading, moves on to its second
                    // character, and the shared push below then adds that one alone.
                    if (exec[index] == '\\' && escapes) {
                        ++index;
                    } else if (exec[index] == '\\' && !lenient) {
                        return std::nullopt;
                    } else if (exec[index] == '%' && !lenient) {
                        if (index + 1 >= exec.size() || exec[index + 1] != '%') {
                            return std::nullopt; // field codes may not stand inside quotes
                        }
                        ++index;
                    }
                    argument.push_back(exec[index]);
                }
                continue;
            }
            // A "%" at the very end has no code after it and falls through to the test below:
            // refused when strict, kept as written when lenient.
            if (character == '%' && index + 1 < exec.size()) {
                const char code = exec[index + 1];
                index += 2;
                if (code == '%') {
                    argument.push_back('%');
                } else if (code == 'c') {
                    argument += options.name;
                } else if (code == 'k') {
                    argument += options.entryPath;
                } else if (code == 'i') {
                    // Pushes the option at once and leaves the icon as the argument being built.
                    // With text before it, or with no icon given, the code expands to nothing.
                    if (!options.icon.empty() && argument.empty()) {
                        arguments.push_back("--icon");
                        argument = options.icon;
                    }
                } else if (fieldCodes.find(code) == std::string_view::npos && !lenient) {
                    return std::nullopt;
                }
                continue;
            }
            // Opening quotes and complete field codes were handled above, and separators end the
            // loop. A tab gets here in the strict reading and is refused as reserved.
            if (!lenient &&
                (character == '%' || reservedCharacters.find(character) != std::string_view::npos)) {
                return std::nullopt;
            }
            argument.push_back(character);
            ++index;
        }
        if (!argument.empty() || quoted) {
            arguments.push_back(std::move(argument));
        }
    }
    // The first argument is the program, so a value such as "%f" alone, or one starting with an
    // empty quoted argument, has nothing to run.
    if (arguments.empty() || arguments.front().empty()) {
        return std::nullopt;
    }
    return arguments;
}

// The argument 5% "x" is written as "5%% \"x\"", and the strict reading restores it. An empty
// argument becomes a pair of quotes, which keeps it from disappearing when the value is split.
std::string quoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char character : argument) {
        if (character == '"' || character == '`' || character == '$' || character == '\\') {
            quoted.push_back('\\');
        } else if (character == '%') {
            quoted.push_back('%');
        }
        quoted.push_back(character);
    }
    quoted.push_back('"');
    return quoted;
}

} // namespace wendlo
