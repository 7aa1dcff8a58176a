/*
 * Turns the text of a simulation script into a list of actions, or into one failure naming the
 * first line that is wrong. Both entry points run the same loop, which cuts the text into lines,
 * skips blank and comment lines, checks the encoding and gives each remaining line to a parser.
 * The parser splits the line into words, finds the verb in a table, checks the arguments and fills
 * the fields which that verb uses. Key names go through the caller's lookup, while application
 * names, window titles, preferences and control labels are copied without checking that they
 * exist.
 */
#include "app/simulation/SimulationScript.h"

#include <charconv>
#include <cmath>
#include <map>
#include <unicode/ustring.h>

namespace wendlo {

namespace {

// Far longer than any scenario needs; every step of a hold or a wait is simulated, so the time also
// bounds the work.
constexpr double longestDuration = 24 * 60 * 60;

// Removed before the first line is read. Left in place it would join the first word, so a leading
// verb would be unknown and a leading "#" would not mark a comment.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Each step answers what it read, or the failure that names what is wrong with the line.
struct LineParser {
    // Held by reference, so the lookup must outlive the parser; parseLines builds one parser per
    // line and drops it at once.
    const KeyNameLookup& keyNamed;

    // Splits on spaces and tabs; a double-quoted argument may contain them.
    static Expected<std::vector<std::string>> split(std::string_view line) {
        std::vector<std::string> words;
        std::string current;
        bool inQuotes = false, inWord = false;
        for (char character : line) {
            // A quote switches the mode and is not stored, so it may stand in the middle of a
            // word: `a"b c"d` gives the one word `ab cd`.
            if (character == '"') {
                inQuotes = !inQuotes;
                // Marks a word as begun even when nothing stands between the quotes, so `""`
                // yields an empty argument rather than none.
                inWord = true;
            } else if ((character == ' ' || character == '\t') && !inQuotes) {
                if (inWord) {
                    words.push_back(std::move(current));
                    // The move leaves the string with unspecified content; clearing it gives the
                    // next word a known empty start.
                    current.clear();
                    inWord = false;
                }
            } else {
                current.push_back(character);
                inWord = true;
            }
        }
        if (inQuotes) {
            return Failure("unterminated quotation");
        }
        // The last word has no space after it to end it, so it is stored here.
        if (inWord) {
            words.push_back(std::move(current));
        }
        return words;
    }

    Expected<std::uint16_t> key(const std::string& name) const {
        if (name.rfind("code:", 0) == 0) {
            unsigned value = 0;
            const char* begin = name.data() + 5;
            const char* end = name.data() + name.size();
            auto [rest, error] = std::from_chars(begin, end, value);
            // from_chars takes decimal digits without sign or space and stops at the first other
            // character, so `code:12x` fails for not reaching the end. The range is tested before
            // the cast, which would turn 65536 into 0.
            if (error == std::errc() && rest == end && begin != end && value <= 0xFFFF) {
                return static_cast<std::uint16_t>(value);
            }
            return Failure("bad key code \"" + name + "\" (expected code:N with N from 0 to 65535)");
        }
        if (const std::optional<std::uint16_t> code = keyNamed(name)) {
            return *code;
        }
        return Failure("unknown key \"" + name + "\"");
    }

    // The whole word must be the number: "0.5" and "1e3" pass, "5s" fails because reading stops at
    // the "s". from_chars also reads "inf" and "nan", which the finiteness test refuses.
    static Expected<double> seconds(const std::string& word) {
        double value = 0;
        auto [rest, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || rest != word.data() + word.size() || !std::isfinite(value) || value < 0) {
            return Failure("expected a number of seconds, not \"" + word + "\"");
        }
        if (value > longestDuration) {
            return Failure("expected at most 86400 seconds (a day), not \"" + word + "\"");
        }
        return value;
    }

    // Counts the words after the verb, so `words` must hold at least the verb: `hold tab 2` has
    // three words and a count of 2. Success is what makes indexing up to words[minimum] valid in
    // the callers.
    static Expected<void> arity(const std::vector<std::string>& words, std::size_t minimum,
                                std::size_t maximum, const char* usage) {
        const std::size_t count = words.size() - 1;
        if (count < minimum || count > maximum) {
            return Failure(std::string("expected ") + usage);
        }
        return {};
    }

    // The line must not be blank, which parseLines ensures; split then answers at least one word
    // and words.front() is valid. Each case makes sure its arguments are present before reading
    // them.
    Expected<ScriptAction> parse(std::string_view line) const {
        const Expected<std::vector<std::string>> split = LineParser::split(line);
        if (!split) {
            return split.failure();
        }
        const std::vector<std::string>& words = *split;
        using Kind = ScriptAction::Kind;
        // Two spellings may share a kind, as "minimise" and "minimize" do. A new kind needs an
        // entry here and a case in the switch below.
        static const std::map<std::string, Kind, std::less<>> verbs = {
            {"press", Kind::press},       {"release", Kind::release},
            {"tap", Kind::tap},           {"hold", Kind::hold},
            {"type", Kind::type},         {"click", Kind::click},
            {"launch", Kind::launch},     {"quit", Kind::quit},
            {"minimise", Kind::minimise}, {"minimize", Kind::minimise},
            {"close", Kind::close},       {"open", Kind::open},
            {"wait", Kind::wait},         {"lock-screen", Kind::lockScreen},
            {"sleep", Kind::sleep},       {"grant", Kind::grant},
            {"revoke", Kind::revoke},     {"set", Kind::set},
            {"settings", Kind::settings}, {"toggle", Kind::toggle},
            {"pick", Kind::pick},         {"settings-screenshot", Kind::settingsScreenshot}};
        auto verb = verbs.find(words.front());
        if (verb == verbs.end()) {
            return Failure("unknown action \"" + words.front() + "\"");
        }
        ScriptAction action{verb->second, std::string(line)};
        switch (action.kind) {
        case Kind::press:
        case Kind::release:
            if (const Expected<void> counted = arity(words, 1, 1, "one key"); !counted) {
                return counted.failure();
            }
            return withKeys(std::move(action), {words[1]});
        case Kind::tap: {
            if (const Expected<void> counted = arity(words, 1, 1, "KEY[+KEY…]"); !counted) {
                return counted.failure();
            }
            std::vector<std::string> names;
            std::string_view chord = words[1];
            // For "option+tab" the first pass takes 0 to 6, "option", and the second 7 to 10,
            // "tab"; start is then 11 and the loop ends. Because start may equal the size, a
            // trailing "+" yields an empty name, which goes to the key lookup like the others
            // instead of being dropped.
            for (std::size_t start = 0; start <= chord.size();) {
                const std::size_t plus = chord.find('+', start);
                const std::size_t end = plus == std::string_view::npos ? chord.size() : plus;
                names.emplace_back(chord.substr(start, end - start));
                start = end + 1;
            }
            return withKeys(std::move(action), names);
        }
        case Kind::hold: {
            if (const Expected<void> counted = arity(words, 2, 2, "KEY SECONDS"); !counted) {
                return counted.failure();
            }
            const Expected<double> duration = seconds(words[2]);
            if (!duration) {
                return duration.failure();
            }
            action.seconds = *duration;
            return withKeys(std::move(action), {words[1]});
        }
        case Kind::type:
            // Tested ahead of the argument count so that a bare `type` and `type ""` get the same
            // message; the count then catches text with spaces but no quotes.
            if (words.size() < 2 || words[1].empty()) {
                return Failure("expected the text to type");
            }
            if (const Expected<void> counted = arity(
                    words, 1, 1, "the text to type as one argument, in double quotes when it has spaces");
                !counted) {
                return counted.failure();
            }
            action.typedText = words[1];
            return action;
        case Kind::click:
            if (const Expected<void> counted = arity(words, 1, 2, "APP [TITLE]"); !counted) {
                return counted.failure();
            }
            action.application = words[1];
            // Without a second argument the title stays unset, which differs from an empty title
            // given as `""`.
            if (words.size() == 3) {
                action.title = words[2];
            }
            return action;
        case Kind::launch:
        case Kind::quit:
            if (const Expected<void> counted = arity(words, 1, 1, "APP"); !counted) {
                return counted.failure();
            }
            action.application = words[1];
            return action;
        case Kind::minimise:
        case Kind::close:
        case Kind::open:
            if (const Expected<void> counted = arity(words, 2, 2, "APP TITLE"); !counted) {
                return counted.failure();
            }
            action.application = words[1];
            action.title = words[2];
            return action;
        case Kind::wait: {
            if (const Expected<void> counted = arity(words, 1, 1, "SECONDS"); !counted) {
                return counted.failure();
            }
            const Expected<double> duration = seconds(words[1]);
            if (!duration) {
                return duration.failure();
            }
            action.seconds = *duration;
            return action;
        }
        case Kind::lockScreen:
        case Kind::sleep:
            if (const Expected<void> counted = arity(words, 0, 0, "no arguments"); !counted) {
                return counted.failure();
            }
            return action;
        case Kind::grant:
        case Kind::revoke:
            if (const Expected<void> counted = arity(words, 1, 1, "accessibility or screen-recording");
                !counted) {
                return counted.failure();
            }
            if (words[1] != "accessibility" && words[1] != "screen-recording") {
                return Failure("unknown capability \"" + words[1] +
                               "\" (expected accessibility or screen-recording)");
            }
            action.capability = words[1];
            return action;
        case Kind::set:
            if (const Expected<void> counted = arity(words, 2, 2, "PREFERENCE VALUE"); !counted) {
                return counted.failure();
            }
            action.preference = words[1];
            action.value = words[2];
            return action;
        case Kind::settings:
            if (const Expected<void> counted = arity(words, 1, 1, "general, shortcuts, about or close");
                !counted) {
                return counted.failure();
            }
            // SimulationRunner::applySettingsAction dereferences the pane looked up from this
            // value without testing it, so a name let through here must be "close" or one that the
            // lookup knows.
            if (words[1] != "general" && words[1] != "shortcuts" && words[1] != "about" &&
                words[1] != "close") {
                return Failure("unknown settings pane \"" + words[1] +
                               "\" (expected general, shortcuts, about or close)");
            }
            action.value = words[1];
            return action;
        case Kind::toggle:
            if (const Expected<void> counted = arity(words, 1, 1, "\"LABEL\""); !counted) {
                return counted.failure();
            }
            action.control = words[1];
            return action;
        case Kind::pick:
            if (const Expected<void> counted = arity(words, 2, 2, "\"LABEL\" OPTION"); !counted) {
                return counted.failure();
            }
            action.control = words[1];
            action.value = words[2];
            return action;
        case Kind::settingsScreenshot:
            if (const Expected<void> counted = arity(words, 1, 1, "FILE"); !counted) {
                return counted.failure();
            }
            action.value = words[1];
            return action;
        }
        // Every kind returns inside the switch; this gives the function a result on the path after
        // it.
        return Failure("unknown action \"" + words.front() + "\"");
    }

    // Appends the codes in the order of the names, which a tap relies on for pressing and
    // releasing. The first bad name fails the whole action.
    Expected<ScriptAction> withKeys(ScriptAction action, const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            const Expected<std::uint16_t> code = key(name);
            if (!code) {
                return code.failure();
            }
            action.keys.push_back(*code);
        }
        return action;
    }
};

// Both searches use the same characters, so once the first finds something the second does too. In
// "  tap a " they find 2 and 6, and 6 - 2 + 1 keeps the five characters of "tap a".
std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// `separators` end a line; a carriage return followed by a line feed ends one line, not two, so that
// files with Unix, Windows and classic Mac OS line endings read alike.
Expected<std::vector<ScriptAction>> parseLines(std::string_view text, std::string_view separators,
                                               std::string_view fileName, const KeyNameLookup& keyNamed) {
    std::vector<ScriptAction> actions;
    std::size_t lineNumber = 0;
    if (text.starts_with(byteOrderMark)) {
        text.remove_prefix(byteOrderMark.size());
    }
    for (std::size_t start = 0; start <= text.size();) {
        // Without a further separator the search answers npos, which becomes the end of the text;
        // start then passes the size and the loop ends after this line.
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        // In "a\r\nb" the first line ends at 1 and the next starts at 3. Stepping by one would add
        // an empty line and shift every later line number.
        start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
        // Counted before the skip, so blank and comment lines keep the reported numbers in step
        // with the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // The encoding is checked first, so the parser and the failures that quote its words work
        // on valid text.
        Expected<ScriptAction> action = utf16OfScriptText(line)
                                            ? LineParser{keyNamed}.parse(line)
                                            : Expected<ScriptAction>(Failure("the line is not valid UTF-8"));
        if (!action) {
            // The first failure discards the actions gathered so far, so a caller gets the whole
            // script or none of it.
            return Failure(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " +
                           printableInMessage(action.failure().message()));
        }
        action->lineNumber = lineNumber;
        actions.push_back(std::move(*action));
    }
    return actions;
}

} // namespace

// Either character ends a line by itself; the loop joins the CR LF pair.
Expected<std::vector<ScriptAction>> parseSimulationScript(std::string_view text, std::string_view fileName,
                                                          const KeyNameLookup& keyNamed) {
    return parseLines(text, "\n\r", fileName, keyNamed);
}

// The reported number is the position among the parts, empty ones included: "wait 1;;jump" fails
// at "--actions:3". Parts are cut before quotes are read, so a quoted argument cannot contain ";".
Expected<std::vector<ScriptAction>> parseInlineActions(std::string_view actions,
                                                       const KeyNameLookup& keyNamed) {
    return parseLines(actions, ";", "--actions", keyNamed);
}

std::optional<std::u16string> utf16OfScriptText(std::string_view text) {
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::u16string units(text.size(), u'\0');
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<std::int32_t>(units.size()), &length, text.data(),
                  static_cast<std::int32_t>(text.size()), &status);
    // ASCII text fills the buffer exactly and leaves no room for a terminator. ICU reports that as
    // a warning, which U_FAILURE does not count as a failure.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Cuts the unused tail: "é" has two bytes but one unit, so the length drops from 2 to 1.
    units.resize(static_cast<std::size_t>(length));
    return units;
}

std::string printableInMessage(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char character : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the "< 0x20" test,
        // breaking up multi-byte characters that must stay as they are.
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            printable += "\\x";
            // The high half of the byte comes first: 0x1B is written as "\x1b".
            printable += digits[byte >> 4];
            printable += digits[byte & 0xF];
        } else {
            printable += character;
        }
    }
    return printable;
}

} // namespace wendlo
