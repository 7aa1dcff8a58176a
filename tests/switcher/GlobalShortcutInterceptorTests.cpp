/*
 * Drives the whole shortcut interceptor from a simulated keyboard and checks both ends: what the
 * overlay, launcher and window activation were told, and which key events still reached the
 * application. Key presses run through the installed event tap, so the tests also cover what the
 * router alone cannot show: matching key-ups to swallowed key-downs, a tap that the system
 * disables, and resets by lock or sleep notifications. A rule that returns throughout is that the
 * application gets a key's down and up together or not at all, save where a disabled tap lets one
 * through. Where a tap was disabled, the run loop must run before the recovery can be checked.
 */
#include "switcher/InterceptorFixture.h"

namespace wendlo::testing {
namespace {

using State = SwitcherInteractionStateMachine::State;
constexpr std::int64_t tab = VirtualKeyCode::tab;

class GlobalShortcutInterceptorTest : public InterceptorFixture {
protected:
    // Installing here means each test of this class begins with a working tap; tests about
    // installing itself use the separate class near the end.
    void SetUp() override { install(); }
};

TEST_F(GlobalShortcutInterceptorTest, OptionTabTabReleaseSwitchesAndTheTabsNeverReachTheApplication) {
    keyboard.press("option");
    EXPECT_EQ(interceptor->interactionState(), State::armed);
    keyboard.type("tab");
    keyboard.type("tab");
    keyboard.release("option");

    // With three windows the first Tab opens at index 1, the second moves to 2, and releasing
    // Option closes the overlay and activates that window.
    EXPECT_EQ(overlay->calls,
              (std::vector<std::string>{"presentSwitcher 3 @1", "updateSelection 2", "dismiss"}));
    ASSERT_EQ(activation->activated.size(), 1u);
    EXPECT_EQ(activation->activated[0].windowIdentifier, 2u);
    EXPECT_TRUE(receivedKeys(tab).empty());
    ASSERT_EQ(events->receivedEvents().size(), 2u) << "only the two flags-changed events pass";
    EXPECT_EQ(events->receivedEvents()[0].flags & EventFlag::alternate, EventFlag::alternate);
    EXPECT_EQ(interceptor->interactionState(), State::idle);
    // The set remembers key-downs that were swallowed until their key-ups come; an entry left over
    // would mean a key-up was missed.
    EXPECT_TRUE(interceptor->keyCodesWithConsumedKeyDown().empty());
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::info,
                                      "event tap created and enabled"));
}

TEST_F(GlobalShortcutInterceptorTest, KeysOutsideAGesturePassUntouched) {
    keyboard.type("tab");
    keyboard.type("left");
    keyboard.type("escape");
    keyboard.press("option");
    keyboard.type("left"); // arrows while armed reach the application
    keyboard.type("escape");
    keyboard.type("a");
    keyboard.release("option");
    // Tab was typed once and the other two twice, once idle and once armed, so 2, 4 and 4 events
    // are expected. An even count shows no half of a pair was lost, and the check for emptiness
    // keeps zero from passing as even.
    for (const std::int64_t keyCode : {tab, VirtualKeyCode::leftArrow, VirtualKeyCode::escape}) {
        EXPECT_EQ(receivedKeys(keyCode).size() % 2, 0u);
        EXPECT_FALSE(receivedKeys(keyCode).empty());
    }
    EXPECT_EQ(receivedKeys(0), (std::vector<std::string>{"down", "up"}));
    // The last three events are the key-down of A, its key-up and the flags change of Option's
    // release, so the third from the end is the key-down, with the text Option gives it.
    EXPECT_EQ(events->receivedEvents()[events->receivedEvents().size() - 3].text, "å");
    EXPECT_EQ(sessionDriver->callCount, 0);
}

TEST_F(GlobalShortcutInterceptorTest, TriggerWithoutWindowsIsSwallowedAndTheNextTriggerTriesAgain) {
    // Empties the list and keeps the old content for putting back below.
    const auto windows = std::exchange(enumeration->windows, {});
    keyboard.press("option");
    keyboard.type("tab");
    EXPECT_TRUE(receivedKeys(tab).empty());
    EXPECT_TRUE(overlay->calls.empty());
    // Staying armed is what lets the next Tab try again without Option being released first.
    EXPECT_EQ(interceptor->interactionState(), State::armed);
    EXPECT_EQ(session.log->count("switcher session not started — no switchable windows"), 1u);

    enumeration->windows = windows;
    keyboard.type("tab");
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"presentSwitcher 3 @1"}));
    EXPECT_TRUE(receivedKeys(tab).empty());
}

TEST_F(GlobalShortcutInterceptorTest, HoldingTabStepsOncePerAutoRepeatAndSwallowsTheFinalKeyUp) {
    keyboard.press("option");
    keyboard.hold("tab", 1.0);
    // Repeats at 0.5 s and then every 0.083 s up to 1.0 s: seven of them.
    const auto steps =
        std::count_if(overlay->calls.begin(), overlay->calls.end(),
                      [](const std::string& call) { return call.starts_with("updateSelection"); });
    // The first key-down opens the switcher and is recorded as "presentSwitcher", so only the
    // repeats are counted here.
    EXPECT_EQ(steps, 7);
    EXPECT_TRUE(receivedKeys(tab).empty());
    EXPECT_TRUE(interceptor->keyCodesWithConsumedKeyDown().empty());
}

TEST_F(GlobalShortcutInterceptorTest, ShiftReversesOnlyWhenReverseCyclingIsEnabled) {
    keyboard.press("option");
    keyboard.press("shift");
    keyboard.type("tab");
    // Going backwards from the first of three windows wraps round to the last, index 2; the next
    // Shift-Tab goes to 1.
    EXPECT_EQ(overlay->calls.back(), "presentSwitcher 3 @2");
    keyboard.type("tab");
    EXPECT_EQ(overlay->calls.back(), "updateSelection 1");

    // The preference changes while the session is open and Shift is still down. The same key press
    // now moves forward, from 1 to 2, so the setting is read for each press and not only at the
    // start.
    setPreferences([](SwitcherPreferences& value) { value.reverseCyclingEnabled = false; });
    keyboard.type("tab");
    EXPECT_EQ(overlay->calls.back(), "updateSelection 2");
}

TEST_F(GlobalShortcutInterceptorTest, TheKeyLeftOfOneCyclesTheFrontApplicationOrTypesWhenDisabled) {
    keyboard.press("option");
    keyboard.type("grave");
    // Only the front application's two windows are offered, so the second press wraps from index 1
    // to 0.
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"presentSwitcher 2 @1"}));
    keyboard.type("grave");
    EXPECT_EQ(overlay->calls.back(), "updateSelection 0");
    keyboard.release("option");
    EXPECT_TRUE(receivedKeys(VirtualKeyCode::grave).empty());

    setPreferences([](SwitcherPreferences& value) { value.sameApplicationCyclingEnabled = false; });
    keyboard.press("option");
    keyboard.type("grave");
    keyboard.release("option");
    EXPECT_EQ(receivedKeys(VirtualKeyCode::grave), (std::vector<std::string>{"down", "up"}));
    // The three calls are those of the first half: present, update and dismiss. The second half
    // adds none.
    EXPECT_EQ(overlay->calls.size(), 3u);
}

TEST_F(GlobalShortcutInterceptorTest, ControlAsHoldModifierStillLeavesOptionSpaceToTheLauncher) {
    setPreferences([](SwitcherPreferences& value) {
        value.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    });
    keyboard.press("option");
    keyboard.type("tab");
    // With Control as the hold modifier, Option-Tab is an ordinary key press and reaches the
    // application as a full pair.
    EXPECT_EQ(receivedKeys(tab), (std::vector<std::string>{"down", "up"}));
    keyboard.type("space");
    keyboard.release("option");
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(receivedKeys(VirtualKeyCode::space).empty());
    // The launcher has to be closed first, since an open one would take the Tab that follows.
    keyboard.type("escape");

    keyboard.press("control");
    keyboard.type("tab");
    keyboard.release("control");
    // Exactly one activation, from the Control session; the earlier Option-Tab caused none.
    ASSERT_EQ(activation->activated.size(), 1u);
}

TEST_F(GlobalShortcutInterceptorTest, AConfiguredTriggerKeyWinsOverTheKeysOwnMeaning) {
    setPreferences([](SwitcherPreferences& value) { value.shortcutConfiguration.triggerKeyCode = 53; });
    keyboard.press("option");
    keyboard.type("escape");
    keyboard.type("escape");
    // The second Escape steps to index 2. Had it kept its usual meaning, it would have cancelled
    // the session and a "dismiss" would stand here.
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"presentSwitcher 3 @1", "updateSelection 2"}));
}

TEST_F(GlobalShortcutInterceptorTest, DuringASessionOptionSpaceAndOtherKeysAreSwallowedAndDoNothing) {
    keyboard.press("option");
    keyboard.type("tab");
    keyboard.type("space");
    keyboard.type("return");
    keyboard.type("a");
    keyboard.press("command");
    keyboard.type("q"); // Command passes even during a session
    keyboard.release("command");
    EXPECT_TRUE(launcher->calls.empty());
    EXPECT_TRUE(receivedKeys(VirtualKeyCode::space).empty());
    EXPECT_TRUE(receivedKeys(VirtualKeyCode::returnKey).empty());
    EXPECT_TRUE(receivedKeys(0).empty());
    // Command lets Q through in full although the session is still open, while the same session
    // swallowed the A before it.
    EXPECT_EQ(receivedKeys(12), (std::vector<std::string>{"down", "up"}));
    // A single call shows that none of the swallowed keys moved the selection or closed the
    // overlay.
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"presentSwitcher 3 @1"}));
}

TEST_F(GlobalShortcutInterceptorTest, ArrowsMoveAndEscapeCancelsAndReopens) {
    keyboard.press("option");
    keyboard.type("tab");
    keyboard.type("right");
    keyboard.type("up");
    keyboard.type("escape");
    // Cancelled is not idle: Option is still down, so the next Tab can open a new session.
    EXPECT_EQ(interceptor->interactionState(), State::sessionCancelled);
    keyboard.type("tab");
    keyboard.release("option");
    // Right moves from 1 to 2, Up goes back to 1, and Escape gives the first dismiss. The reopened
    // switcher starts at index 1 again, and the last dismiss comes from releasing Option.
    EXPECT_EQ(overlay->calls,
              (std::vector<std::string>{"presentSwitcher 3 @1", "updateSelection 2", "updateSelection 1",
                                        "dismiss", "presentSwitcher 3 @1", "dismiss"}));
    // Two dismissals but one activation: the cancelled session activated nothing.
    EXPECT_EQ(activation->activated.size(), 1u);
    EXPECT_EQ(events->receivedEvents().size(), 2u);
}

TEST_F(GlobalShortcutInterceptorTest, LauncherReceivesEveryKeyAndTypesTheirText) {
    keyboard.press("option");
    keyboard.type("space");
    keyboard.release("option");
    for (const char* key : {"h", "i", "delete", "down", "left", "tab"}) {
        keyboard.type(key);
    }
    keyboard.press("shift");
    keyboard.type("tab");
    keyboard.type("x");
    keyboard.release("shift");
    // Pressing Option-Space again while the launcher is open is recorded as "toggle", not as a
    // typed space.
    keyboard.press("option");
    keyboard.type("space");
    keyboard.type("e"); // the dead key's accent alone types nothing
    keyboard.release("option");
    keyboard.type("space");
    keyboard.type("return");
    // Down and Tab both move forward, Left and Shift-Tab both move back. The entry "append  " ends
    // in the one space typed after Option was released.
    EXPECT_EQ(launcher->calls,
              (std::vector<std::string>{"begin", "append h", "append i", "delete", "move +1", "move -1",
                                        "move +1", "move -1", "append X", "toggle", "append  ", "commit"}));
    // Swallowing does not depend on having an effect: the accent key appended nothing, yet the
    // application must not see it either.
    for (const std::int64_t keyCode : {std::int64_t(4), std::int64_t(14), VirtualKeyCode::returnKey, tab}) {
        EXPECT_TRUE(receivedKeys(keyCode).empty()) << keyCode;
    }
}

TEST_F(GlobalShortcutInterceptorTest, OptionSpaceAutoRepeatNeitherOpensNorTogglesTheLauncher) {
    keyboard.press("option");
    // With repeats from 0.5 s every 0.083 s, 0.7 s gives three of them, at 0.5, 0.583 and 0.666 s.
    // If repeats counted as presses, a "toggle" would follow the "begin".
    keyboard.hold("space", 0.7);
    keyboard.release("option");
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(receivedKeys(VirtualKeyCode::space).empty());
}

TEST_F(GlobalShortcutInterceptorTest, CommandAndControlKeysReachTheApplicationWhileTheLauncherIsOpen) {
    keyboard.press("option");
    keyboard.type("space");
    keyboard.release("option");
    keyboard.press("command");
    keyboard.type("c");
    EXPECT_EQ(receivedKeys(8), (std::vector<std::string>{"down", "up"}));
    // Command-C passes and leaves the launcher open; the Command-Space below passes as well but
    // ends it.
    EXPECT_TRUE(launcher->active);
    keyboard.type("space");
    keyboard.release("command");
    EXPECT_FALSE(launcher->active);
    EXPECT_EQ(receivedKeys(VirtualKeyCode::space), (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(GlobalShortcutInterceptorTest, EscapeClosesTheLauncherAndItsKeyUpIsSwallowed) {
    keyboard.press("option");
    keyboard.type("space");
    keyboard.release("option");
    keyboard.press("escape");
    EXPECT_FALSE(launcher->active);
    // By now the launcher is closed, so the key-up can only be swallowed because its key-down is
    // remembered. Passed on, it would be a key-up the application has no key-down for.
    keyboard.release("escape");
    EXPECT_TRUE(receivedKeys(VirtualKeyCode::escape).empty());
    EXPECT_TRUE(interceptor->keyCodesWithConsumedKeyDown().empty());
}

TEST_F(GlobalShortcutInterceptorTest, AKeyHeldIntoTheLauncherStaysSwallowedWhenCommandIsAdded) {
    keyboard.press("option");
    keyboard.type("space");
    keyboard.release("option");
    keyboard.press("a");
    keyboard.press("command");
    // A fresh key press with Command would pass the launcher by. This one is a repeat of a
    // key-down already swallowed, so it follows that one, and it appends nothing, which is why
    // "append a" appears once.
    keyboard.repeat("a");
    keyboard.release("a");
    keyboard.release("command");
    EXPECT_TRUE(receivedKeys(0).empty()) << "a repeat without its key-up would leave the key stuck";
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"begin", "append a"}));
}

TEST_F(GlobalShortcutInterceptorTest,
       ADisabledTapIsReEnabledAndAKeyReleasedMeanwhileIsForgottenAtItsNextPress) {
    keyboard.press("option");
    keyboard.press("tab");
    // Tab is remembered as swallowed, and its key-up is about to go past the disabled tap, so the
    // entry will be out of date.
    ASSERT_EQ(interceptor->keyCodesWithConsumedKeyDown().size(), 1u);
    events->disableTap(*interceptor->eventTap(), EventTypeCode::tapDisabledByUserInput);
    keyboard.release("tab"); // the tap does not see it
    // The interceptor hears of the disabling only here, after Tab's release, and turns the tap on
    // again.
    session.runLoop->runUntilIdle();

    EXPECT_TRUE(events->isTapEnabled(*interceptor->eventTap()));
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "event tap disabled (type 4294967295); re-enabled"));
    EXPECT_EQ(interceptor->interactionState(), State::sessionActive) << "the modifier is still down";
    keyboard.press("tab");
    keyboard.release("tab");
    // The single "up" is the release that came while the tap was off. The second press and release
    // are both swallowed, so the stale entry did no harm to the new pair.
    EXPECT_EQ(receivedKeys(tab), (std::vector<std::string>{"up"}));
}

TEST_F(GlobalShortcutInterceptorTest, ReleasingTheModifierWhileTheTapIsDisabledResetsWithoutActivating) {
    keyboard.press("option");
    keyboard.type("tab");
    events->disableTap(*interceptor->eventTap(), EventTypeCode::tapDisabledByTimeout);
    // Releasing Option normally activates the selected window. Here the tap misses it, and the
    // interceptor finds the modifier up only when it recovers, so it dismisses without choosing a
    // window.
    keyboard.release("option");
    session.runLoop->runUntilIdle();

    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "event tap disabled (type 4294967294); re-enabled"));
    EXPECT_TRUE(
        session.log->contains(LogCategory::shortcutInterception, LogLevel::info,
                              "interaction state reset (hold modifier released while tap was disabled)"));
    EXPECT_EQ(overlay->calls.back(), "dismiss");
    EXPECT_TRUE(activation->activated.empty());
    EXPECT_EQ(interceptor->interactionState(), State::idle);
    EXPECT_FALSE(interceptor->holdModifierIsPressed());
}

TEST_F(GlobalShortcutInterceptorTest, ACallbackThatOverrunsItsBudgetIsDisabledAndRecovers) {
    struct SlowEnumeration final : WindowEnumerationService {
        SimulatedRunLoop* runLoop;
        std::vector<SwitchableWindow> windows;
        std::vector<SwitchableWindow> enumerateSwitchableWindows() override {
            // Moves the clock on by 5 times 0.25, that is 1.25 s, in the middle of the tap
            // callback, without running anything that is waiting on the loop.
            runLoop->advanceClockWithoutRunning(5 * 0.25); // five unresponsive applications
            return windows;
        }
    };
    auto slow = std::make_shared<SlowEnumeration>();
    // A plain pointer is enough, as the session that owns the run loop belongs to the fixture and
    // outlives this object.
    slow->runLoop = session.runLoop.get();
    slow->windows = enumeration->windows;
    auto slowCoordinator = std::make_shared<SwitcherSessionCoordinator>(
        slow, recency, overlay, activation, [] { return std::optional<ProcessIdentifier>(); });
    // The assignment below builds the new interceptor before it destroys the old one, so the old
    // tap is taken out by hand first.
    interceptor->removeEventTap();
    interceptor = std::make_unique<GlobalShortcutInterceptor>(slowCoordinator, launcher, preferences, events,
                                                              session.runLoop, session.workspace,
                                                              session.distributedCenter);
    install();

    keyboard.press("option");
    keyboard.press("tab");
    // The key-down reaches the application although the callback handled Tab as the trigger: its
    // answer came too late to count.
    EXPECT_EQ(receivedKeys(tab), (std::vector<std::string>{"down"}))
        << "the system stopped waiting for the tap";
    session.runLoop->runUntilIdle();
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "event tap disabled (type 4294967294); re-enabled"));
    keyboard.release("tab");
    // As the application was given the key-down, it has to get the key-up too, even though the tap
    // is working again by then.
    EXPECT_EQ(receivedKeys(tab), (std::vector<std::string>{"down", "up"}));
}

TEST_F(GlobalShortcutInterceptorTest, ScreenLockDuringASessionCancelsWithoutActivating) {
    keyboard.press("option");
    keyboard.type("tab");
    // The lock comes before Option is released, so by the time of the release no session is left
    // to commit.
    session.distributedCenter->post(Notification{std::string(screenIsLockedNotification), {}});
    keyboard.release("option");
    EXPECT_EQ(overlay->calls.back(), "dismiss");
    EXPECT_TRUE(activation->activated.empty());
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::info,
                                      "interaction state reset (com.apple.screenIsLocked)"));
}

TEST_F(GlobalShortcutInterceptorTest, EachWorkspaceInterruptionResetsWithItsNameAndClosesTheLauncher) {
    for (const std::string_view name :
         {WorkspaceNotification::willSleep, WorkspaceNotification::screensDidSleep,
          WorkspaceNotification::sessionDidResignActive}) {
        // Option stays down while the notification arrives, so the idle state checked below comes
        // from the reset and not from a release. Releasing it at the end of the round gives the
        // next notification a fresh press to start from.
        keyboard.press("option");
        keyboard.type("space");
        session.workspace->postSystemNotification(name);
        EXPECT_FALSE(launcher->active) << name;
        EXPECT_EQ(interceptor->interactionState(), State::idle);
        EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::info,
                                          "interaction state reset (" + std::string(name) + ")"));
        keyboard.release("option");
    }
}

TEST_F(GlobalShortcutInterceptorTest, RemovingTheTapLetsEveryKeyThroughAndEndsTheObservers) {
    keyboard.press("option");
    keyboard.type("tab");
    const auto source = events->taps();
    interceptor->removeEventTap();
    EXPECT_FALSE(interceptor->eventTap());
    EXPECT_EQ(events->validTapCount(), 0u);
    // Observers left behind would go on delivering lock and sleep notifications to an interceptor
    // without a tap.
    EXPECT_EQ(session.distributedCenter->observerCount(), 0u);
    EXPECT_EQ(
        session.workspace->simulatedNotificationCenter().observerCount(WorkspaceNotification::willSleep), 0u);
    EXPECT_EQ(overlay->calls.back(), "dismiss");
    EXPECT_TRUE(
        session.log->contains(LogCategory::shortcutInterception, LogLevel::info, "event tap removed"));

    // Option has been down since before the removal, so with a tap this Tab would open the
    // switcher.
    keyboard.type("tab");
    keyboard.release("option");
    EXPECT_EQ(receivedKeys(tab), (std::vector<std::string>{"down", "up"}));
    // Removing twice is allowed; the second call finds nothing to do and logs nothing.
    interceptor->removeEventTap();
    EXPECT_EQ(session.log->count("event tap removed"), 1u);
}

TEST_F(GlobalShortcutInterceptorTest, DestroyingTheInterceptorTearsItsTapDown) {
    // No removeEventTap call comes first: the destructor alone must take down the tap and the
    // observers.
    interceptor.reset();
    EXPECT_EQ(events->validTapCount(), 0u);
    EXPECT_EQ(session.distributedCenter->observerCount(), 0u);
    keyboard.press("option");
    keyboard.type("tab");
    EXPECT_EQ(receivedKeys(tab), (std::vector<std::string>{"down", "up"}));
}

TEST_F(GlobalShortcutInterceptorTest, OddEventsPassThroughUntouched) {
    Event event;
    event.type = EventTypeCode::keyDown; // no key code field: reads 0
    // Without user info there is no interceptor to ask, so the callback hands the event back
    // unchanged.
    EXPECT_EQ(GlobalShortcutInterceptor::tapCallback(nullptr, EventTypeCode::keyDown, &event, nullptr),
              &event);
    // A type the interceptor has no handling for is handed back, not dropped.
    EXPECT_EQ(GlobalShortcutInterceptor::tapCallback(nullptr, 22, &event, interceptor.get()), &event);
    EXPECT_EQ(
        GlobalShortcutInterceptor::tapCallback(nullptr, EventTypeCode::keyDown, &event, interceptor.get()),
        &event);
    // With a null event there is nothing to read or return, so null comes back for each of the
    // three key types.
    for (const EventType type : {EventTypeCode::keyDown, EventTypeCode::keyUp, EventTypeCode::flagsChanged}) {
        EXPECT_EQ(GlobalShortcutInterceptor::tapCallback(nullptr, type, nullptr, interceptor.get()), nullptr);
    }
    // The session is open so that the check below is strict: even then, a key-up whose key-down
    // was never swallowed has to pass.
    keyboard.press("option");
    keyboard.type("tab");
    Event unknownKey;
    unknownKey.type = EventTypeCode::keyUp;
    unknownKey.setIntegerField(EventField::keyboardEventKeycode, 127);
    events->post(unknownKey);
    EXPECT_EQ(receivedKeys(127), (std::vector<std::string>{"up"}));
}

// Has no SetUp of its own, so the test can take the accessibility trust away before the first
// install.
class GlobalShortcutInterceptorInstallTest : public InterceptorFixture {};

TEST_F(GlobalShortcutInterceptorInstallTest, WithoutAccessibilityTrustNoTapIsMadeUntilTrustArrives) {
    session.desktop->setAccessibilityTrusted(false);
    EXPECT_FALSE(interceptor->installEventTap());
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "event tap creation failed; accessibility trust is likely missing"));
    // A failed install must not leave the notification observers behind without a tap.
    EXPECT_EQ(session.distributedCenter->observerCount(), 0u);

    session.desktop->setAccessibilityTrusted(true);
    EXPECT_TRUE(interceptor->installEventTap());
    // The repeated call also succeeds, but the checks below show one tap, one log line and no
    // doubled observers.
    EXPECT_TRUE(interceptor->installEventTap());
    EXPECT_EQ(events->validTapCount(), 1u);
    EXPECT_EQ(session.log->count("event tap created and enabled"), 1u);
    EXPECT_EQ(session.distributedCenter->observerCount(std::string(screenIsLockedNotification)), 1u);
    // The three are the workspace notifications that cause a reset: sleep, screens asleep and
    // session resigned.
    EXPECT_EQ(session.workspace->simulatedNotificationCenter().observerCount(), 3u);
}

} // namespace
} // namespace wendlo::testing
