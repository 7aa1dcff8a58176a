/*
 * Feeds a seeded random stream of key events and interruptions to the interceptor and checks the
 * outcome as it goes. `step` draws an action; `postKey` posts one key event and judges it against
 * the test's own model of what the application holds down, while `interrupt` disturbs the tap, the
 * preferences, the applications or the clock. The run loop is then run about half of the time, and
 * the session's invariants and the log are examined. The first broken rule ends the run and is
 * reported with the seed and the latest events.
 */
#include "platform/simulated/KeyboardLayout.h"
#include "platform/simulated/SimulatedWindowServer.h"
#include "switcher/InterceptorFixture.h"
#include "windows/AccessibilityWindowEnumerationService.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

namespace wendlo::testing {
namespace {

using State = SwitcherInteractionStateMachine::State;

constexpr std::size_t eventsPerRun = 250'000;
constexpr ProcessIdentifier firstBackgroundApplication = 300;
constexpr int backgroundApplicationCount = 6;

const std::vector<std::string_view> modifierKeys = {"option", "control", "shift", "command"};
const std::vector<std::string_view> ordinaryKeys = {"tab",  "grave", "escape", "left", "right",  "up",
                                                    "down", "space", "return", "a",    "delete", "e"};

// Drives the interceptor, over the real enumeration of a simulated desktop whose applications stop and
// start answering Accessibility, with a random stream of keyboard activity and system interruptions
// (screen lock, sleep, the tap disabled, the tap removed and installed again, the hold modifier
// changed). After every event it checks what the focused application received against a model kept
// by the test itself: per key, whether the application holds it down.
class InterceptorRandomizedStreamTest : public InterceptorFixture,
                                        public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // Rebuilds the chain from the inside out: the coordinator gets the real enumeration, the
    // wrapper gets that coordinator, the interceptor gets that wrapper. In another order the
    // interceptor would go on driving the fixture's coordinator with the fake windows. The tap
    // goes in last, on the new interceptor.
    void SetUp() override {
        buildDesktop();
        auto windowServer = std::make_shared<SimulatedWindowServer>(session.desktop);
        auto realEnumeration = std::make_shared<AccessibilityWindowEnumerationService>(
            windowServer, session.accessibility, session.workspace,
            session.desktop->currentProcessIdentifier(), session.clock());
        coordinator = std::make_shared<SwitcherSessionCoordinator>(
            realEnumeration, recency, overlay, activation,
            [desktop = session.desktop] { return desktop->frontmostProcessIdentifier(); });
        sessionDriver = std::make_shared<CountingSessionDriver>(coordinator);
        interceptor = std::make_unique<GlobalShortcutInterceptor>(sessionDriver, launcher, preferences,
                                                                  events, session.runLoop, session.workspace,
                                                                  session.distributedCenter);
        install();
    }

    void buildDesktop() {
        // Editor gets windows 1 and 2 and Browser gets 3, matching the fixture's recency list; the
        // background applications get 4 to 9.
        WindowIdentifier next = 1;
        const auto addWindow = [&](ProcessIdentifier process) {
            SimulatedWindow window;
            window.windowIdentifier = next;
            window.owningProcessIdentifier = process;
            window.title = "Window " + std::to_string(next);
            window.bounds = Rect::make(40.0 * next, 30, 600, 400);
            ++next;
            session.desktop->addWindow(std::move(window), WindowPlacement::behindAll);
        };
        addWindow(editor);
        addWindow(editor);
        addWindow(browser);
        for (int offset = 0; offset < backgroundApplicationCount; ++offset) {
            const ProcessIdentifier process = firstBackgroundApplication + offset;
            session.desktop->launchApplication(application(process, "Background"), LaunchActivation::staysInBackground);
            addWindow(process);
        }
        session.runLoop->runUntilIdle();
    }

    // What the focused application holds down, as far as its own events tell it.
    struct KeyModel {
        bool applicationHoldsIt = false;
        // Every event of the current press went through the tap; false once one went by unseen (the
        // tap disabled or removed), until the tap sees the key pressed afresh.
        bool seenThroughout = true;
    };

    std::string_view pick(const std::vector<std::string_view>& keys) {
        return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
    }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random); }

    // A removed tap and a disabled one both mean that an event goes by unseen; the first test also
    // guards the dereference.
    bool tapSees() const { return interceptor->eventTap() && events->isTapEnabled(*interceptor->eventTap()); }

    // One keyboard event, checked. Answers a description of the first broken rule, or nothing.
    std::string postKey(std::string_view name, EventType type) {
        const std::int64_t keyCode = *KeyboardLayout::keyCode(name);
        // What the verdict depends on is read before the event is posted. A key that closes the
        // session or the launcher must be judged by the state it met, not by the one it left
        // behind.
        const bool seen = tapSees();
        const SwitcherPreferences current = preferences->preferences();
        const EventFlags holdMask = eventFlagMask(current.shortcutConfiguration.holdModifier);
        const EventFlags flags = keyboard.modifierFlags();
        const bool launcherOpen = launcher->active;
        const bool sessionOpen = coordinator->isSessionActive();
        const int gestureCallsBefore = sessionDriver->callCount - sessionDriver->commitCount;
        const std::size_t launcherCallsBefore = launcher->calls.size();
        const std::size_t receivedBefore = events->receivedEvents().size();

        const bool fresh = type == EventTypeCode::keyDown && !keyboard.isDown(keyCode);
        if (type == EventTypeCode::keyUp) {
            keyboard.release(keyCode);
        } else if (fresh) {
            keyboard.press(keyCode);
        } else {
            keyboard.repeat(keyCode);
        }
        const bool reached = events->receivedEvents().size() > receivedBefore;
        ++postedEvents;
        note(std::string(type == EventTypeCode::keyUp ? "release "
                         : fresh                      ? "press "
                                                      : "repeat ") +
             std::string(name) + (reached ? "" : " (swallowed)") + (seen ? "" : " (unseen)"));
        std::ostringstream broken;
        // Modifier events have to get through in every state, or the application's idea of the
        // held modifiers would go wrong. They return here, so the model below holds ordinary keys
        // alone.
        if (KeyboardLayout::modifierFlag(keyCode)) {
            if (!reached) {
                broken << "a flags-changed event of " << name << " was swallowed";
            }
            return broken.str();
        }
        if (!seen && !reached) {
            broken << "an event of " << name << " that the tap did not see was swallowed";
            return broken.str();
        }
        KeyModel& model = keys[keyCode];
        // A fresh press that the tap sees starts a clean record; one unseen event spoils it for
        // the rest of that press. If Tab goes down while the tap is disabled and comes up once it
        // works again, the key-up is seen but not judged.
        if (fresh && seen) {
            model.seenThroughout = true;
        } else if (!seen) {
            model.seenThroughout = false;
        }
        // Kept from before the update, because a key-up clears the model and the check below needs
        // to know whether there was a key-down to match.
        const bool held = model.applicationHoldsIt;
        if (fresh) {
            model.applicationHoldsIt = model.applicationHoldsIt || reached;
        } else if (type == EventTypeCode::keyUp) {
            model.applicationHoldsIt = false;
        }
        if (!seen || !model.seenThroughout) {
            return {};
        }
        // A key-up must share the fate of its key-down, even if a session opened or closed between
        // the two.
        if (type == EventTypeCode::keyUp) {
            if (held && !reached) {
                broken << "key-up of " << name << " swallowed though its key-down reached the application";
            } else if (!held && reached) {
                broken << "key-up of " << name << " reached the application without its key-down";
            }
            return broken.str();
        }
        // The opposite is allowed: a repeat may be swallowed although the application holds the
        // key, as happens when a session opens during the press.
        if (!fresh && reached && !held) {
            broken << "repeat of " << name << " reached the application without its key-down";
            return broken.str();
        }
        const bool commandOrControl = flags & (EventFlag::command | EventFlag::control);
        // With Control as hold modifier and Control down, this is false, so an open session has to
        // swallow the key. Add Command and it is true, which lets the key through.
        const bool commandOrControlBesidesHold =
            flags & (EventFlag::command | EventFlag::control) & ~holdMask;
        // Any one of these signs makes the key part of a gesture: a call it caused, an open
        // launcher or session it met, or the trigger pressed with the hold modifier. A commit
        // alone does not count: 7 calls with 2 commits make 5, and after one more commit 8 less 3
        // is still 5.
        const bool gesture =
            sessionDriver->callCount - sessionDriver->commitCount != gestureCallsBefore ||
            (!commandOrControl && launcher->calls.size() != launcherCallsBefore) ||
            (launcherOpen && !commandOrControl) || (sessionOpen && !commandOrControlBesidesHold) ||
            (!launcherOpen && keyCode == current.shortcutConfiguration.triggerKeyCode && (flags & holdMask));
        if (gesture && reached) {
            broken << (fresh ? "key-down" : "repeat") << " of " << name << " reached the application"
                   << " during a gesture";
        }
        return broken.str();
    }

    // Of 100 draws, 30 flip a key up or down, 15 repeat a held key, 38 type a key and 17
    // interrupt. A repeat drawn for a key that is up posts nothing, so a step yields zero, one or
    // two events.
    std::string step() {
        const int choice = std::uniform_int_distribution<int>(0, 99)(random);
        if (choice < 30) {
            const std::string_view key = chance(0.3) ? pick(modifierKeys) : pick(ordinaryKeys);
            const bool down = keyboard.isDown(*KeyboardLayout::keyCode(key));
            return postKey(key, down ? EventTypeCode::keyUp : EventTypeCode::keyDown);
        }
        if (choice < 45) {
            const std::string_view key = pick(ordinaryKeys);
            if (keyboard.isDown(*KeyboardLayout::keyCode(key))) {
                return postKey(key, EventTypeCode::keyDown);
            }
            return {};
        }
        if (choice < 83) {
            // A press and release in one, the most common thing a user does.
            const std::string_view key = pick(ordinaryKeys);
            if (keyboard.isDown(*KeyboardLayout::keyCode(key))) {
                return postKey(key, EventTypeCode::keyUp);
            }
            std::string broken = postKey(key, EventTypeCode::keyDown);
            return broken.empty() ? postKey(key, EventTypeCode::keyUp) : broken;
        }
        interrupt(choice);
        return {};
    }

    // The last events and interruptions, for the message of a failure.
    void note(std::string what) {
        recent.push_back(std::move(what));
        if (recent.size() > 24) {
            recent.erase(recent.begin());
        }
    }
    std::string recentHistory() const {
        std::string joined;
        for (const std::string& each : recent) {
            joined += each + "; ";
        }
        return joined;
    }

    // Receives 83 to 99: three values disable the tap, two lock the screen, one puts the screens
    // to sleep, two remove or install the tap, four change preferences, four switch an
    // application's answering and one moves the clock.
    void interrupt(int choice) {
        note("interruption " + std::to_string(choice));
        if (choice < 86) {
            if (interceptor->eventTap()) {
                events->disableTap(*interceptor->eventTap(), EventTypeCode::tapDisabledByUserInput);
            }
        } else if (choice < 88) {
            session.distributedCenter->post(Notification{std::string(screenIsLockedNotification), {}});
        } else if (choice < 89) {
            session.workspace->postSystemNotification(WorkspaceNotification::screensDidSleep);
        } else if (choice < 91) {
            // Accessibility revoked, granted again some events later. Rarely: the event system keeps
            // every tap it ever made.
            if (!interceptor->eventTap()) {
                install();
            } else if (chance(0.05)) {
                // Two draws in 100 times 0.05 makes about one removal in 1,000 steps, while a
                // missing tap is put back at the next such draw.
                interceptor->removeEventTap();
            }
        } else if (choice < 95) {
            setPreferences([this](SwitcherPreferences& value) {
                value.shortcutConfiguration.holdModifier =
                    chance(0.7) ? SwitcherHoldModifier::option : SwitcherHoldModifier::control;
                // Gives 48 in 80 percent of draws, and 50 and 53 in 10 percent each. Key 50 is
                // also the same-application key, so the two shortcuts can meet on one key.
                value.shortcutConfiguration.triggerKeyCode = chance(0.8) ? 48 : chance(0.5) ? 50 : 53;
                value.reverseCyclingEnabled = chance(0.7);
                value.sameApplicationCyclingEnabled = chance(0.7);
            });
        } else if (choice < 99) {
            // An application stops answering Accessibility, or answers again.
            const ProcessIdentifier process =
                firstBackgroundApplication +
                std::uniform_int_distribution<int>(0, backgroundApplicationCount - 1)(random);
            SimulatedApplication* application = session.desktop->application(process);
            application->respondsToAccessibility = !application->respondsToAccessibility;
        } else {
            session.runLoop->advanceClockWithoutRunning(std::uniform_real_distribution<double>(
                0, 2 * AccessibilityWindowEnumerationService::unresponsiveProcessCoolDown)(random));
        }
    }

    // The disabled tap hears of it on some later pass of the run loop.
    void maybeRunTheLoop() {
        // Skipping about half of the passes lets further keys arrive while an interruption is
        // still pending, so both orders are covered.
        if (chance(0.5)) {
            session.runLoop->runUntilIdle();
        }
    }

    // Reads the log lines written since the last call, tallying what the run must have met, and
    // clears them so that the log does not grow with the stream.
    std::string absorbLog() {
        std::string broken;
        for (const LogRecord& record : session.log->records()) {
            const auto has = [&](std::string_view text) {
                return record.text.find(text) != std::string::npos;
            };
            if (has("event tap disabled (type 4294967294)")) {
                broken = "a callback overran the tap's time-out";
            }
            // Adds 1 for a match and 0 otherwise. The texts must follow the wording of the log, or
            // the tallies stay at zero and the closing expectations fail.
            screenLockResets += has("interaction state reset (com.apple.screenIsLocked)");
            tapRemovals += has("event tap removed");
            unansweringApplications += has("does not answer Accessibility");
        }
        session.log->clear();
        return broken;
    }

    std::string invariantViolation() {
        const bool active = coordinator->isSessionActive();
        const auto count = static_cast<std::ptrdiff_t>(coordinator->sessionWindows().size());
        const std::ptrdiff_t index = coordinator->selectedIndex();
        // An active session needs at least one window and an index inside the list: with three
        // windows, 0 to 2. An inactive one must have an empty list and index 0. The count was made
        // signed so that a negative index compares correctly.
        if (active ? (count == 0 || index < 0 || index >= count) : (count != 0 || index != 0)) {
            return "session invariant broken";
        }
        // The state machine and the coordinator each keep their own idea of an open session; if
        // they drifted apart, keys could be swallowed without a session or leak during one.
        if (active != (interceptor->interactionState() == State::sessionActive)) {
            return "state machine and session disagree";
        }
        return absorbLog();
    }

    // The same seed repeats the same run with the same standard library, since the C++ standard
    // does not fix the distributions' algorithms. One draw added or removed shifts the later ones.
    std::mt19937 random{GetParam()};
    std::map<std::int64_t, KeyModel> keys;
    std::size_t postedEvents = 0;
    std::vector<std::string> recent;
    std::size_t screenLockResets = 0;
    std::size_t tapRemovals = 0;
    std::size_t unansweringApplications = 0;
};

TEST_P(InterceptorRandomizedStreamTest, EveryKeyReachesTheApplicationWholeOrNotAtAllAndNoGestureKeyLeaks) {
    for (std::size_t stepNumber = 0; postedEvents < eventsPerRun; ++stepNumber) {
        std::string broken;
        try {
            broken = step();
            maybeRunTheLoop();
            if (broken.empty()) {
                broken = invariantViolation();
            }
        } catch (...) {
            broken = "an exception escaped";
        }
        ASSERT_TRUE(broken.empty()) << broken << " at step " << stepNumber << " (seed " << GetParam()
                                    << ") after " << recentHistory();
    }
    // Shows that the stream did reach these situations; without these checks a run that met no
    // lock, removal or commit would pass having tested nothing of them.
    EXPECT_GT(screenLockResets, 0u);
    EXPECT_GT(tapRemovals, 0u);
    EXPECT_GT(activation->activated.size(), 0u) << "the stream should reach commits";
    EXPECT_GT(launcher->calls.size(), 0u) << "the stream should reach the launcher";
    EXPECT_GT(unansweringApplications, 0u) << "the stream should meet applications that do not answer";
}

// Four runs of 250,000 events: a million in all.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, InterceptorRandomizedStreamTest,
                         ::testing::Values(1u, 42u, 20261218u, 7u));

} // namespace
} // namespace wendlo::testing
