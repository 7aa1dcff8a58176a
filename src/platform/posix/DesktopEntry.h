#pragma once

#include "platform/posix/Utf8Text.h" // desktop entries are UTF-8 throughout

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendlo {

// A desktop entry file (".desktop": applications, autostart entries) read into its groups and keys.
//
// Values are kept as written; `string` applies the escapes of string values ("\s", "\n", "\t", "\r",
// "\\"), `boolean` reads "true"/"false". Localised keys ("Name[de]") are keys of their own. The file is
// rejected as a whole (nothing) when a line is neither blank, a comment, a group header nor
// "Key=Value", when a key comes before the first group, when a group or a key in one group appears
// twice, or when the text is not UTF-8. `parseLenient` reads files this program did not write (the
// entries of installed applications), where one odd line should not cost the whole entry: a line that
// breaks these rules is skipped (the keys under a malformed group header with it), a repeated key keeps
// its first value and a repeated group continues the first one.
struct DesktopEntry {
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries; // in file order
        const std::string* rawValue(std::string_view key) const;
    };

    std::vector<Group> groups;

    static std::optional<DesktopEntry> parse(std::string_view text);
    static DesktopEntry parseLenient(std::string_view text);

    const Group* group(std::string_view name) const;
    // In the "Desktop Entry" group.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    // The program and arguments the "Exec" key runs, with no files or URLs to open: see `execArguments`.
    std::optional<std::vector<std::string>> commandLine() const;
};

inline constexpr std::string_view desktopEntryGroupName = "Desktop Entry";

// The string-value escapes, undone and applied.
std::string unescapeDesktopEntryString(std::string_view value);
std::string escapeDesktopEntryString(std::string_view value);

// How `execArguments` reads an Exec value.
struct ExecOptions {
    // What %c, %k and %i stand for: the entry's name, its path and its icon ("%i" standing alone becomes
    // "--icon" and the icon). Left empty, they expand to nothing like the other field codes.
    std::string name;
    std::string entryPath;
    std::string icon;
    // For entries this program did not write, which break the quoting rules often enough that a strict
    // reading would make installed applications impossible to launch: outside quotes a tab also
    // separates arguments and a reserved character is taken as written, an unknown field code expands
    // to nothing, and inside quotes a backslash before another character and a "%" are kept as written.
    bool lenient = false;
};

// Splits an Exec value (its string escapes already undone) into arguments. Arguments are separated by
// spaces; one that holds a reserved character (space, tab, newline, quotes, backslash, "<>~|&;$*?#()`")
// must be in double quotes, inside which '"', '`', '$' and '\' are escaped by a backslash. "%%" is a
// literal "%"; the field codes (%f %F %u %U %i %c %k and the deprecated %d %D %n %N %v %m) expand to
// nothing unless `options` give %c %k %i their values, an argument that expands to nothing
// disappearing. Nothing when the value breaks these rules (an unquoted reserved character, an open
// quote, an unknown field code; only an open quote when lenient) or has no program to run. The result
// is an argument vector for exec, never a command line for a shell.
std::optional<std::vector<std::string>> execArguments(std::string_view exec, const ExecOptions& options = {});

// One argument written so that `execArguments` gives it back unchanged: always quoted, "%" doubled.
// The result is an Exec value before string escaping (`escapeDesktopEntryString`).
std::string quoteExecArgument(std::string_view argument);

} // namespace wendlo
