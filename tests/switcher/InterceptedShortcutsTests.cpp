/*
 * Checks the shortcut list that interceptedShortcuts derives from the preferences, one table row
 * per combination of hold modifier, trigger key and same-application cycling. Each row fills a
 * fresh SwitcherPreferences, and the returned vector is compared as a whole, so order and
 * duplicates count as much as content.
 */
#include "switcher/InterceptedShortcuts.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

constexpr EventFlags option = EventFlag::alternate;
constexpr EventFlags control = EventFlag::control;
constexpr EventFlags shift = EventFlag::shift;

TEST(InterceptedShortcutsTest, ThePreferencesDecideWhichKeysStartAGesture) {
    const struct {
        const char* name;
        SwitcherHoldModifier holdModifier;
        std::uint16_t triggerKeyCode;
        bool sameApplicationCycling;
        // Pairs come plain first, then with Shift: the trigger, then key 50 if same-application
        // cycling is on, then key 49, which keeps Option when Control is the hold modifier. With
        // Option and trigger 49 the first and last pairs coincide, so two entries remain instead
        // of four.
        std::vector<KeyboardShortcut> expected;
    } rows[] = {
        {"defaults",
         SwitcherHoldModifier::option,
         48,
         true,
         {{option, 48},
          {option | shift, 48},
          {option, 50},
          {option | shift, 50},
          {option, 49},
          {option | shift, 49}}},
        {"Control holds; the launcher stays on Option",
         SwitcherHoldModifier::control,
         48,
         true,
         {{control, 48},
          {control | shift, 48},
          {control, 50},
          {control | shift, 50},
          {option, 49},
          {option | shift, 49}}},
        {"no same-application cycling",
         SwitcherHoldModifier::option,
         48,
         false,
         {{option, 48}, {option | shift, 48}, {option, 49}, {option | shift, 49}}},
        {"Space as the trigger is listed once",
         SwitcherHoldModifier::option,
         49,
         false,
         {{option, 49}, {option | shift, 49}}},
    };
    for (const auto& row : rows) {
        SwitcherPreferences preferences;
        preferences.shortcutConfiguration.holdModifier = row.holdModifier;
        preferences.shortcutConfiguration.triggerKeyCode = row.triggerKeyCode;
        preferences.sameApplicationCyclingEnabled = row.sameApplicationCycling;
        EXPECT_EQ(interceptedShortcuts(preferences), row.expected) << row.name;
    }
}

} // namespace
} // namespace wendlo
