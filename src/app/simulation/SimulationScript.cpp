#include "app/simulation/SimulationScript.h"

#include <charconv>
#include <cmath>
#include <map>

namespace wendlo {

namespace {

struct LineParser {
    const KeyNameLookup& keyNamed;
    std::string problem;

    // Splits on spaces and tabs; a double-quoted argument may contain them.
    bool split(std::string_view line, std::vector<std::string>& words) {
        std::string current;
        bool inQuotes = false, inWord = false;
        for (char character : line) {
            if (character == '"') {
                inQuotes = !inQuotes;
                inWord = true;
            } else if ((character == ' ' || character == '\t') && !inQuotes) {
                if (inWord) {
                    words.push_back(std::move(current));
                    current.clear();
                    inWord = false;
                }
            } else {
                current.push_back(character);
                inWord = true;
            }
        }
        if (inQuotes) {
            problem = "unterminated quotation";
            return false;
        }
        if (inWord) {
            words.push_back(std::move(current));
        }
        return true;
    }

    std::optional<std::uint16_t> key(const std::string& name) {
        if (name.rfind("code:", 0) == 0) {
            unsigned value = 0;
            const char* begin = name.data() + 5;
            const char* end = name.data() + name.size();
            auto [rest, error] = std::from_chars(begin, end, value);
            if (error == std::errc() && rest == end && begin != end && value <= 0xFFFF) {
                return static_cast<std::uint16_t>(value);
            }
            problem = "bad key code \"" + name + "\" (expected code:N with N from 0 to 65535)";
            return std::nullopt;
        }
        if (auto code = keyNamed(name)) {
            return code;
        }
        problem = "unknown key \"" + name + "\"";
        return std::nullopt;
    }

    std::optional<double> seconds(const std::string& word) {
        double value = 0;
        auto [rest, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || rest != word.data() + word.size() || !std::isfinite(value) || value < 0) {
            problem = "expected a number of seconds, not \"" + word + "\"";
            return std::nullopt;
        }
        return value;
    }

    bool arity(const std::vector<std::string>& words, std::size_t minimum, std::size_t maximum,
               const char* usage) {
        const std::size_t count = words.size() - 1;
        if (count < minimum || count > maximum) {
            problem = std::string("expected ") + usage;
            return false;
        }
        return true;
    }

    std::optional<ScriptAction> parse(std::string_view line) {
        std::vector<std::string> words;
        if (!split(line, words)) {
            return std::nullopt;
        }
        using Kind = ScriptAction::Kind;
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
            problem = "unknown action \"" + words.front() + "\"";
            return std::nullopt;
        }
        ScriptAction action{verb->second, std::string(line)};
        switch (action.kind) {
        case Kind::press:
        case Kind::release:
            if (!arity(words, 1, 1, "one key")) {
                return std::nullopt;
            }
            return withKeys(std::move(action), {words[1]});
        case Kind::tap: {
            if (!arity(words, 1, 1, "KEY[+KEY…]")) {
                return std::nullopt;
            }
            std::vector<std::string> names;
            std::string_view chord = words[1];
            for (std::size_t start = 0; start <= chord.size();) {
                const std::size_t plus = chord.find('+', start);
                const std::size_t end = plus == std::string_view::npos ? chord.size() : plus;
                names.emplace_back(chord.substr(start, end - start));
                start = end + 1;
            }
            return withKeys(std::move(action), names);
        }
        case Kind::hold: {
            if (!arity(words, 2, 2, "KEY SECONDS")) {
                return std::nullopt;
            }
            auto duration = seconds(words[2]);
            if (!duration) {
                return std::nullopt;
            }
            action.seconds = *duration;
            return withKeys(std::move(action), {words[1]});
        }
        case Kind::type: {
            const std::size_t start = line.find_first_not_of(" \t", line.find_first_of(" \t"));
            if (words.size() < 2 || start == std::string_view::npos) {
                problem = "expected the text to type";
                return std::nullopt;
            }
            action.typedText = std::string(line.substr(start));
            return action;
        }
        case Kind::click:
            if (!arity(words, 1, 2, "APP [TITLE]")) {
                return std::nullopt;
            }
            action.application = words[1];
            if (words.size() == 3) {
                action.title = words[2];
            }
            return action;
        case Kind::launch:
        case Kind::quit:
            if (!arity(words, 1, 1, "APP")) {
                return std::nullopt;
            }
            action.application = words[1];
            return action;
        case Kind::minimise:
        case Kind::close:
        case Kind::open:
            if (!arity(words, 2, 2, "APP TITLE")) {
                return std::nullopt;
            }
            action.application = words[1];
            action.title = words[2];
            return action;
        case Kind::wait: {
            if (!arity(words, 1, 1, "SECONDS")) {
                return std::nullopt;
            }
            auto duration = seconds(words[1]);
            if (!duration) {
                return std::nullopt;
            }
            action.seconds = *duration;
            return action;
        }
        case Kind::lockScreen:
        case Kind::sleep:
            if (!arity(words, 0, 0, "no arguments")) {
                return std::nullopt;
            }
            return action;
        case Kind::grant:
        case Kind::revoke:
            if (!arity(words, 1, 1, "accessibility or screen-recording")) {
                return std::nullopt;
            }
            if (words[1] != "accessibility" && words[1] != "screen-recording") {
                problem =
                    "unknown capability \"" + words[1] + "\" (expected accessibility or screen-recording)";
                return std::nullopt;
            }
            action.capability = words[1];
            return action;
        case Kind::set:
            if (!arity(words, 2, 2, "PREFERENCE VALUE")) {
                return std::nullopt;
            }
            action.preference = words[1];
            action.value = words[2];
            return action;
        case Kind::settings:
            if (!arity(words, 1, 1, "general, shortcuts, about or close")) {
                return std::nullopt;
            }
            if (words[1] != "general" && words[1] != "shortcuts" && words[1] != "about" &&
                words[1] != "close") {
                problem = "unknown settings pane \"" + words[1] +
                          "\" (expected general, shortcuts, about or close)";
                return std::nullopt;
            }
            action.value = words[1];
            return action;
        case Kind::toggle:
            if (!arity(words, 1, 1, "\"LABEL\"")) {
                return std::nullopt;
            }
            action.control = words[1];
            return action;
        case Kind::pick:
            if (!arity(words, 2, 2, "\"LABEL\" OPTION")) {
                return std::nullopt;
            }
            action.control = words[1];
            action.value = words[2];
            return action;
        case Kind::settingsScreenshot:
            if (!arity(words, 1, 1, "FILE")) {
                return std::nullopt;
            }
            action.value = words[1];
            return action;
        }
        return std::nullopt;
    }

    std::optional<ScriptAction> withKeys(ScriptAction action, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            auto code = key(name);
            if (!code) {
                return std::nullopt;
            }
            action.keys.push_back(*code);
        }
        return action;
    }
};

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

ScriptParseResult parseLines(std::string_view text, char separator, std::string_view fileName,
                             const KeyNameLookup& keyNamed) {
    ScriptParseResult result;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        LineParser parser{keyNamed, {}};
        auto action = parser.parse(line);
        if (!action) {
            result.error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + parser.problem;
            result.actions.clear();
            return result;
        }
        action->lineNumber = lineNumber;
        result.actions.push_back(std::move(*action));
    }
    return result;
}

} // namespace

ScriptParseResult parseSimulationScript(std::string_view text, std::string_view fileName,
                                        const KeyNameLookup& keyNamed) {
    return parseLines(text, '\n', fileName, keyNamed);
}

ScriptParseResult parseInlineActions(std::string_view actions, const KeyNameLookup& keyNamed) {
    return parseLines(actions, ';', "--actions", keyNamed);
}

} // namespace wendlo
