/*
 * Translates one key-down into a gesture event, or into nothing, from its arguments alone. The
 * configured trigger is tested first, then a fixed set of keys. Only the key left of 1 depends on
 * the hold modifier here; the others are reported whether or not it is down.
 */
#include "switcher/SwitcherKeyMap.h"

namespace wendlo {

std::optional<SwitcherInteractionEvent> switcherInteractionEvent(std::int64_t keyCode, EventFlags flags,
                                                                 const SwitcherPreferences& preferences,
                                                                 bool holdModifierIsPressed) {
    const bool reverse = preferences.reverseCyclingEnabled && (flags & EventFlag::shift);
    // Tested before the switch so that the configured key wins over its fixed meaning: with Escape
    // as the trigger, pressing it gives a trigger event, not a cancel.
    if (keyCode == preferences.shortcutConfiguration.triggerKeyCode) {
        return SwitcherInteractionEvent::triggerKeyPressed(reverse);
    }
    switch (keyCode) {
    case VirtualKeyCode::grave:
        if (holdModifierIsPressed && preferences.sameApplicationCyclingEnabled) {
            return SwitcherInteractionEvent::sameApplicationKeyPressed(reverse);
        }
        return std::nullopt;
    case VirtualKeyCode::escape:
        return SwitcherInteractionEvent::cancelKeyPressed();
    case VirtualKeyCode::leftArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::left);
    case VirtualKeyCode::rightArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::right);
    case VirtualKeyCode::downArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::down);
    case VirtualKeyCode::upArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::up);
    default:
        return std::nullopt;
    }
}

} // namespace wendlo
