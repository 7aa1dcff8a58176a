#pragma once

#include "platform/Expected.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// One line of a simulation script: a user's action or the passing of time.
struct ScriptAction {
    enum class Kind {
        press,              // press KEY
        release,            // release KEY
        tap,                // tap KEY[+KEY…]: pressed in order, released in reverse
        hold,               // hold KEY SECONDS: auto-repeats at the system rate
        type,               // type TEXT
        click,              // click APP [TITLE]
        launch,             // launch APP
        quit,               // quit APP
        minimise,           // minimise APP TITLE
        close,              // close APP TITLE
        open,               // open APP TITLE
        wait,               // wait SECONDS
        lockScreen,         // lock-screen
        sleep,              // sleep
        grant,              // grant CAPABILITY
        revoke,             // revoke CAPABILITY
        set,                // set PREFERENCE VALUE
        settings,           // settings general|shortcuts|about|close
        toggle,             // toggle LABEL: a switch of the shown settings pane
        pick,               // pick LABEL OPTION: a segment of a picker of the shown settings pane
        settingsScreenshot, // settings-screenshot FILE: the settings window as a PNG
    };

    Kind kind;
    std::string text; // the line as written, for the transcript
    std::size_t lineNumber = 0;
    std::vector<std::uint16_t> keys; // virtual key codes
    std::string application;
    std::optional<std::string> title;
    std::string typedText;
    double seconds = 0;
    std::string capability; // "accessibility" or "screen-recording"
    std::string preference;
    std::string value;
    std::string control; // the label of a settings control
};

// Answers the virtual key code of a key name ("option", "tab", "a", …); nothing for an unknown name.
using KeyNameLookup = std::function<std::optional<std::uint16_t>(std::string_view)>;

// Parses a script, one action per line; "#" starts a comment line and blank lines are skipped. Lines
// end with LF, CR LF or a lone CR, a leading byte-order mark is skipped, and a line that is not valid
// UTF-8 is an error. Arguments are separated by spaces; "double quotes" keep spaces inside one argument
// (`type "Flight status"`). Keys are given by name or as "code:N". Holds and waits last at most a day.
// `actions` may also be given inline, separated by ";". Control characters of the script appear in
// an error as "\xNN". A script with an error fails as a whole, with "FILE:LINE: what is wrong".
Expected<std::vector<ScriptAction>> parseSimulationScript(std::string_view text, std::string_view fileName,
                                                          const KeyNameLookup& keyNamed);
Expected<std::vector<ScriptAction>> parseInlineActions(std::string_view actions,
                                                       const KeyNameLookup& keyNamed);

// The UTF-16 units of a script's text, decoded by ICU; nothing when the text is not valid UTF-8.
std::optional<std::u16string> utf16OfScriptText(std::string_view text);

// `text` with every control character (NUL included) written as "\xNN", for an error message that
// quotes what a user wrote.
std::string printableInMessage(std::string_view text);

} // namespace wendlo
