#pragma once

#include "platform/EventTap.h"
#include "platform/KeyboardPositions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// The facts that translate between the X keyboard and the engine's keys, without a connection: key
// positions by XKB key name (KeyboardPositions.h), and the core modifier bits that carry Alt, Super, NumLock
// and ScrollLock on this keyboard (they move from keyboard to keyboard, so they are read, never assumed).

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
