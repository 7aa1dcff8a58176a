/*
 * Checks how the platform's trust answer follows its shortcut grabs, against a real window manager
 * that already holds some of the keys. One platform and one tap go through several shortcut sets
 * in turn: nothing asked for, a set wholly held elsewhere, a partly held one, and a free one. Each
 * step starts from the state the previous one left, so their order matters.
 */
#include "X11TestDesktop.h"
#include "app/X11Platform.h"
#include "platform/Task.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "support/QtTestApplication.h"
#include "switcher/InterceptedShortcuts.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

Event* passEverything(EventTapProxy, EventType, Event* event, void*) {
    return event;
}

// Builds the shortcut list from preferences, with only the hold modifier changed from its default,
// so the test asks for what the switcher itself would.
std::vector<KeyboardShortcut> withHold(SwitcherHoldModifier hold) {
    SwitcherPreferences preferences;
    preferences.shortcutConfiguration.holdModifier = hold;
    return interceptedShortcuts(preferences);
}

// Trust on a desktop whose window manager keeps its stock key bindings (Alt+Tab, Alt+Shift+Tab and
// Alt+Space are its own): lost only while the window manager holds every shortcut the program wants.
TEST(X11AccessibilityTrustTest, FollowsWhetherAnyShortcutCanBeGrabbed) {
    std::string whyNot;
    auto desktop = X11TestDesktop::start(whyNot, X11TestDesktop::WindowManagerKeys::stock);
    if (!desktop) {
        GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
    }
    // Must come before the application is made, since Qt picks its platform plugin then.
    // X11Platform still reaches the private server through the display name.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtTestApplication();
    auto platform = X11Platform::open(desktop->displayName(), std::make_shared<SimulatedUserDefaults>());
    ASSERT_TRUE(platform);
    EXPECT_TRUE(platform->accessibility->isProcessTrusted()) << "nothing asked for yet, nothing denied";

    const std::vector<KeyboardShortcut> heldByTheWindowManager = {
        {EventFlag::alternate, VirtualKeyCode::tab},
        {EventFlag::alternate | EventFlag::shift, VirtualKeyCode::tab},
        {EventFlag::alternate, VirtualKeyCode::space}};
    platform->eventTaps->setShortcuts(heldByTheWindowManager);
    EXPECT_TRUE(platform->accessibility->isProcessTrusted()) << "no swallowing tap: nothing grabbed yet";

    // Creating the tap is what sets off the grabs for the shortcuts given above.
    const std::optional<EventTapHandle> tap = platform->eventTaps->createTap(
        EventTapLocation::hidEventTap, EventTapPlacement::headInsertEventTap, EventTapOptions::defaultTap,
        eventMaskBit(EventTypeCode::keyDown) | eventMaskBit(EventTypeCode::keyUp), &passEverything, nullptr);
    ASSERT_TRUE(tap);
    // The trust check that follows means something only if all three were refused, so a mismatch
    // ends the test here.
    ASSERT_EQ(platform->eventTaps->deniedShortcuts(), heldByTheWindowManager);
    EXPECT_FALSE(platform->accessibility->isProcessTrusted()) << "every shortcut denied";

    // A mixed set: some shortcuts are refused and others grabbed, and a partial refusal does not
    // cost the trust.
    platform->eventTaps->setShortcuts(withHold(SwitcherHoldModifier::option));
    EXPECT_FALSE(platform->eventTaps->deniedShortcuts().empty());
    EXPECT_TRUE(platform->accessibility->isProcessTrusted()) << "Alt+` and Alt+Shift+Space still reach us";

    // Trust is lost again first, so that its return below must come from the Control set.
    platform->eventTaps->setShortcuts(heldByTheWindowManager);
    EXPECT_FALSE(platform->accessibility->isProcessTrusted());
    platform->eventTaps->setShortcuts(withHold(SwitcherHoldModifier::control));
    EXPECT_TRUE(platform->eventTaps->hasGrabbedShortcuts());
    EXPECT_TRUE(platform->accessibility->isProcessTrusted()) << "Control+Tab is free";

    // The tap goes while the platform that owns eventTaps still exists.
    platform->eventTaps->invalidateTap(*tap);
    platform.reset();
    installTaskRunLoop({});
}

} // namespace
} // namespace wendlo::testing
