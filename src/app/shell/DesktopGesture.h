#pragma once

#include "platform/EventTap.h"
#include "switcher/SwitcherRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// A gesture the desktop starts on the program's behalf where it keeps the keys to itself (a Wayland
// compositor binds Alt+Tab to `wendlo --gesture NAME`), handed to the running program over its
// single-instance socket.
enum class DesktopGesture {
    switchWindows,               // Alt+Tab
    switchWindowsBackwards,      // Alt+Shift+Tab
    applicationWindows,          // Alt+`
    applicationWindowsBackwards, // Alt+Shift+`
    launcher,                    // Alt+Space
};

// The gesture's name on the command line and on the socket ("switch-windows", ...).
std::string_view desktopGestureName(DesktopGesture gesture);
// The gesture of that name; nothing for any other text.
std::optional<DesktopGesture> desktopGestureNamed(std::string_view name);
// Every gesture, in the order above.
const std::vector<DesktopGesture>& allDesktopGestures();

// The key press the engine takes the gesture for with these preferences: the hold modifier with the
// trigger key (and Shift), with the key left of 1, and Option with Space, as the interceptor's own
// shortcuts are.
KeyboardShortcut desktopGestureShortcut(DesktopGesture gesture, const SwitcherPreferences& preferences);

// The lines of a sway configuration that bind each gesture's keys to `program --gesture NAME`, for
// the hold modifier of `preferences`.
std::string swayGestureBindings(const std::string& program, const SwitcherPreferences& preferences);

} // namespace wendlo
