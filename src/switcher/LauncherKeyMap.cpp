/*
 * Maps a key-down to a command with one stateless switch, in which flags matter just for Tab and
 * Space and auto-repeat just for Option-Space.
 */
#include "switcher/LauncherKeyMap.h"

namespace wendlo {

LauncherKeyCommand launcherKeyCommand(std::int64_t keyCode, EventFlags flags, bool isAutorepeat) {
    using Kind = LauncherKeyCommand::Kind;
    switch (keyCode) {
    case VirtualKeyCode::returnKey:
    case VirtualKeyCode::keypadEnter:
        return {Kind::commitSelection};
    case VirtualKeyCode::rightArrow:
    case VirtualKeyCode::downArrow:
        return {Kind::moveSelection, +1};
    case VirtualKeyCode::leftArrow:
    case VirtualKeyCode::upArrow:
        return {Kind::moveSelection, -1};
    case VirtualKeyCode::tab:
        return {Kind::moveSelection, (flags & EventFlag::shift) ? -1 : +1};
    case VirtualKeyCode::deleteKey:
        return {Kind::deleteBackward};
    case VirtualKeyCode::escape:
        return {Kind::endSession};
    case VirtualKeyCode::space:
        if (flags & EventFlag::alternate) {
            // Holding Option-Space toggles once: the first key-down answers toggleMode, its
            // repeats nothing, so the mode does not flip back and forth and no space is typed.
            return {isAutorepeat ? Kind::nothing : Kind::toggleMode};
        }
        return {Kind::typeText};
    default:
        return {Kind::typeText};
    }
}

} // namespace wendlo
