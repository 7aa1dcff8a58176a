#pragma once

#include "platform/EventTap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// The US ANSI keyboard of the simulated Mac: which virtual key code each key has, and what text a key
// produces under the held modifiers. Layers: base, Shift, Option (Shift-Option uses the Option layer),
// Control (letters give their control character) and Command (base or Shift layer). The Option layer's
// dead keys (Option-E, -I, -U, -N, -`) produce their spacing accent; composing it with the next key is
// left to the application, as on the real system, and not simulated.
class KeyboardLayout {
public:
    // The key code of a key name: "option", "control", "shift", "command", "tab", "space", "return",
    // "enter" (keypad), "escape", "delete", "left", "right", "up", "down", "grave", "a"…"z", "0"…"9",
    // "minus", "equal", "leftbracket", "rightbracket", "backslash", "semicolon", "quote", "comma",
    // "period", "slash", or "code:N" for any code N from 0 to 127. Nothing for anything else.
    static std::optional<std::int64_t> keyCode(std::string_view name);

    // The flag a modifier key sets (Shift, Control, Option, Command), or 0 for any other key.
    static EventFlags modifierFlag(std::int64_t keyCode);
    // Flags the key itself adds to its events: the numeric-pad bit of arrows and keypad keys and the
    // function bit of arrows.
    static EventFlags intrinsicFlags(std::int64_t keyCode);
    // The UTF-16 text the key produces with `flags` held; empty for modifiers and unknown keys.
    static std::u16string text(std::int64_t keyCode, EventFlags flags);
    // True for the Option-layer keys whose text is a dead key's accent.
    static bool isDeadKey(std::int64_t keyCode, EventFlags flags);
};

} // namespace wendlo
