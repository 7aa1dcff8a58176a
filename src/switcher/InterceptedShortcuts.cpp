/*
 * Offers each key to one local helper, which lists it plain and with Shift and skips pairs already
 * there.
 */
#include "switcher/InterceptedShortcuts.h"

#include <algorithm>

namespace wendlo {

std::vector<KeyboardShortcut> interceptedShortcuts(const SwitcherPreferences& preferences) {
    const EventFlags hold = eventFlagMask(preferences.shortcutConfiguration.holdModifier);
    std::vector<KeyboardShortcut> shortcuts;
    const auto addWithShift = [&](EventFlags modifiers, std::int64_t keyCode) {
        for (const KeyboardShortcut shortcut : {KeyboardShortcut{modifiers, keyCode},
                                                KeyboardShortcut{modifiers | EventFlag::shift, keyCode}}) {
            // Shortcuts can coincide: if the hold mask is the Option flag and the trigger key is
            // Space, the last call adds nothing. The linear search keeps insertion order.
            if (std::find(shortcuts.begin(), shortcuts.end(), shortcut) == shortcuts.end()) {
                shortcuts.push_back(shortcut);
            }
        }
    };
    addWithShift(hold, preferences.shortcutConfiguration.triggerKeyCode);
    if (preferences.sameApplicationCyclingEnabled) {
        addWithShift(hold, VirtualKeyCode::grave);
    }
    addWithShift(EventFlag::alternate, VirtualKeyCode::space);
    return shortcuts;
}

} // namespace wendlo
