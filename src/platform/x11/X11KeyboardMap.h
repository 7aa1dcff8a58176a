#pragma once

#include "platform/EventTap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// The facts that translate between the X keyboard and the engine's keys, without a connection: key
// positions by XKB key name, and the core modifier bits that carry Alt, Super, NumLock and ScrollLock
// on this keyboard (they move from keyboard to keyboard, so they are read, never assumed).

// The engine's key code for the key at the position with this XKB name (`TAB`, `TLDE`, `AC01`); nothing
// for a position the engine's keyboard does not have.
std::optional<std::int64_t> virtualKeyCodeForKeyName(std::string_view keyName);
// Every key name that maps to `keyCode`, canonical name first.
std::vector<std::string_view> keyNamesForVirtualKeyCode(std::int64_t keyCode);
// A key code for a key without a position on the engine's keyboard: distinct per X key code, and
// never one of the engine's codes.
constexpr std::int64_t unmappedVirtualKeyCode(std::uint8_t x11KeyCode) {
    return 0x10000 + x11KeyCode;
}
// Arrows and keypad keys carry the numeric-pad flag, arrows and function keys the function flag.
EventFlags keyPositionFlags(std::int64_t keyCode);

// Core modifier masks (bits of the X state field: Shift 0x1, Lock 0x2, Control 0x4, Mod1..Mod5).
struct X11ModifierMasks {
    std::uint16_t alt = 0;
    std::uint16_t super = 0;
    std::uint16_t numLock = 0;
    std::uint16_t scrollLock = 0;
    friend bool operator==(const X11ModifierMasks&, const X11ModifierMasks&) = default;
};

// The modifier mapping: for each of the eight core modifiers (Shift, Lock, Control, Mod1..Mod5), the
// keysyms of the keys mapped to it. A modifier carries Alt when one of its keys is Alt_L or Alt_R
// (Meta_L or Meta_R where no key is Alt), Super for Super_L/Super_R, and so on.
using X11ModifierKeysyms = std::array<std::vector<std::uint32_t>, 8>;
X11ModifierMasks modifierMasksFrom(const X11ModifierKeysyms& keysymsByModifier);

// The engine's flags for an X modifier state. Lock, NumLock and ScrollLock add nothing.
EventFlags eventFlagsFromModifierState(std::uint16_t state, const X11ModifierMasks& masks);
// The core modifiers that make up `flags`; nothing when one of them has no core bit on this keyboard
// (a keyboard without a Super key cannot grab Command shortcuts).
std::optional<std::uint16_t> modifierStateFor(EventFlags flags, const X11ModifierMasks& masks);
// The lock states a grab must cover so that it works whatever lock is on: none, CapsLock, NumLock and
// both, each again with ScrollLock when ScrollLock sits on a modifier of its own. Distinct values.
std::vector<std::uint16_t> lockVariants(const X11ModifierMasks& masks);

// "Alt+Shift+Tab", "Control+grave": how the log names a shortcut, with X's names of the modifiers.
std::string shortcutDisplayName(const KeyboardShortcut& shortcut);

} // namespace wendlo
