#pragma once

#include "platform/EventTap.h"
#include "switcher/SwitcherRecords.h"

#include <vector>

namespace wendlo {

// The key presses that start a gesture of the shortcut interceptor with these preferences, while no
// switcher session or launcher is open: the hold modifier with the trigger key (and with Shift), with
// the key left of 1 when same-application cycling is on (and with Shift), and Option with Space (and
// with Shift), whatever the hold modifier. Every other key of a gesture comes once a session is open.
// No duplicates; the order is stable for equal preferences.
std::vector<KeyboardShortcut> interceptedShortcuts(const SwitcherPreferences& preferences);

} // namespace wendlo
