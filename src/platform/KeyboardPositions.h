#pragma once

#include "platform/EventTap.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wendlo {

// The keys of the engine's (ANSI) keyboard by their XKB key names, the positions X11 and Wayland
// keyboards both name their keys by, whatever the layout.

// The engine's key code for the key at the position with this XKB name (`TAB`, `TLDE`, `AC01`); nothing
// for a position the engine's keyboard does not have.
std::optional<std::int64_t> virtualKeyCodeForKeyName(std::string_view keyName);
// Every key name that maps to `keyCode`, canonical name first.
std::vector<std::string_view> keyNamesForVirtualKeyCode(std::int64_t keyCode);
// A key code for a key without a position on the engine's keyboard: distinct per XKB key code (an X
// key code, or a Wayland key plus 8), and never one of the engine's codes.
constexpr std::int64_t unmappedVirtualKeyCode(std::uint32_t xkbKeyCode) {
    return 0x10000 + std::int64_t{xkbKeyCode};
}
// Arrows and keypad keys carry the numeric-pad flag, arrows and function keys the function flag.
EventFlags keyPositionFlags(std::int64_t keyCode);

} // namespace wendlo
