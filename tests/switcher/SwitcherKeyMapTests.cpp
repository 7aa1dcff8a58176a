/*
 * Checks the function that turns a key code, the event's modifier flags, the preferences and the
 * state of the hold modifier into a switcher interaction, or into nothing when the key is not the
 * switcher's. One table covers the default preferences; a second test changes one preference at a
 * time and looks at the keys it affects. The function is called directly, with no session or event
 * tap around it.
 */
#include "switcher/SwitcherKeyMap.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace wendlo {
namespace {

using Interaction = SwitcherInteractionEvent;
using Direction = SwitcherSelectionDirection;

struct SwitcherKeyRow {
    const char* name;
    std::int64_t keyCode;
    EventFlags flags;
    // Handed to the function separately from the flags, so a row states both and has to keep them
    // consistent itself.
    bool holdModifierIsPressed;
    // An empty value means the switcher makes no claim on the key.
    std::optional<Interaction> expected;
};

// Starts from the defaults, so a test differs from them only in what its change sets. The plain
// function pointer accepts lambdas without captures only.
SwitcherPreferences preferencesWith(void (*change)(SwitcherPreferences&)) {
    SwitcherPreferences preferences;
    change(preferences);
    return preferences;
}

TEST(SwitcherKeyMap, MapsEachKeyWithTheDefaultPreferences) {
    constexpr EventFlags none = 0;
    constexpr EventFlags option = EventFlag::alternate;
    // Tab and the key left of 1 differ without the hold modifier: Tab still gives a trigger event,
    // while the other key gives nothing, because it must go on typing its character. The 0 in the
    // last row is a real key code, that of the letter a, and does not mean "no key".
    const std::vector<SwitcherKeyRow> rows = {
        {"Tab triggers", VirtualKeyCode::tab, option, true, Interaction::triggerKeyPressed(false)},
        {"Shift-Tab triggers backwards", VirtualKeyCode::tab, option | EventFlag::shift, true,
         Interaction::triggerKeyPressed(true)},
        {"Tab triggers without the hold modifier too (the state machine ignores it)", VirtualKeyCode::tab,
         none, false, Interaction::triggerKeyPressed(false)},
        {"the key left of 1 cycles the application", VirtualKeyCode::grave, option, true,
         Interaction::sameApplicationKeyPressed(false)},
        {"the key left of 1 with Shift cycles backwards", VirtualKeyCode::grave, option | EventFlag::shift,
         true, Interaction::sameApplicationKeyPressed(true)},
        {"the key left of 1 without the hold modifier types", VirtualKeyCode::grave, none, false,
         std::nullopt},
        {"Escape cancels", VirtualKeyCode::escape, option, true, Interaction::cancelKeyPressed()},
        {"Left", VirtualKeyCode::leftArrow, option, true, Interaction::arrowKeyPressed(Direction::left)},
        {"Right", VirtualKeyCode::rightArrow, option, true, Interaction::arrowKeyPressed(Direction::right)},
        {"Up", VirtualKeyCode::upArrow, option, true, Interaction::arrowKeyPressed(Direction::up)},
        {"Down", VirtualKeyCode::downArrow, option, true, Interaction::arrowKeyPressed(Direction::down)},
        {"Space is not the switcher's", VirtualKeyCode::space, option, true, std::nullopt},
        {"a letter is not the switcher's", 0, option, true, std::nullopt},
    };
    for (const SwitcherKeyRow& row : rows) {
        EXPECT_EQ(switcherInteractionEvent(row.keyCode, row.flags, SwitcherPreferences{},
                                           row.holdModifierIsPressed),
                  row.expected)
            << row.name;
    }
}

TEST(SwitcherKeyMap, FollowsThePreferences) {
    // With reverse cycling off, Shift is ignored rather than making the key unknown: Shift-Tab
    // still triggers, but forwards, and the same goes for the key left of 1.
    const SwitcherPreferences noReverse =
        preferencesWith([](SwitcherPreferences& value) { value.reverseCyclingEnabled = false; });
    EXPECT_EQ(switcherInteractionEvent(VirtualKeyCode::tab, EventFlag::alternate | EventFlag::shift,
                                       noReverse, true),
              Interaction::triggerKeyPressed(false));
    EXPECT_EQ(switcherInteractionEvent(VirtualKeyCode::grave, EventFlag::alternate | EventFlag::shift,
                                       noReverse, true),
              Interaction::sameApplicationKeyPressed(false));

    // Switching this off gives the key back entirely, even while the hold modifier is down.
    const SwitcherPreferences noSameApplication =
        preferencesWith([](SwitcherPreferences& value) { value.sameApplicationCyclingEnabled = false; });
    EXPECT_EQ(switcherInteractionEvent(VirtualKeyCode::grave, EventFlag::alternate, noSameApplication, true),
              std::nullopt);

    // Escape normally cancels, so making it the trigger creates a conflict that shows which
    // meaning is looked at first.
    const SwitcherPreferences escapeTriggers = preferencesWith([](SwitcherPreferences& value) {
        value.shortcutConfiguration.triggerKeyCode = static_cast<std::uint16_t>(VirtualKeyCode::escape);
    });
    EXPECT_EQ(switcherInteractionEvent(VirtualKeyCode::escape, EventFlag::alternate, escapeTriggers, true),
              Interaction::triggerKeyPressed(false))
        << "a configured trigger key wins over the key's own meaning";
    // Tab has no fixed role: once the trigger is another key, Tab gives no event, even with the
    // hold modifier pressed.
    EXPECT_EQ(switcherInteractionEvent(VirtualKeyCode::tab, EventFlag::alternate, escapeTriggers, true),
              std::nullopt);
}

} // namespace
} // namespace wendlo
