#pragma once

#include "platform/EventTap.h"

#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// How to free `held` in the window manager named `windowManagerName` (its _NET_WM_NAME), in that
// manager's own terms: the file and the bindings to remove, or the command, then how to make it read
// them again. Known: Openbox (and LXDE), IceWM, Xfwm4, Fluxbox, i3, GNOME Shell and Mutter, Cinnamon
// and Muffin, KWin; any other gets the general advice. When Ctrl as the hold modifier would free a
// held shortcut, the recipe says so, with what Ctrl+Tab then stops doing.
std::string windowManagerShortcutRecipe(std::string_view windowManagerName,
                                        const std::vector<KeyboardShortcut>& held);

// "Alt+Tab", "Ctrl+Shift+Tab", "Alt+`": a shortcut as a person reads it.
std::string heldShortcutName(const KeyboardShortcut& shortcut);

} // namespace wendlo
