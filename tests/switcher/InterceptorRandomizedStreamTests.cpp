#include "platform/simulated/KeyboardLayout.h"
#include "switcher/InterceptorFixture.h"

#include <map>
#include <random>
#include <sstream>

namespace wendlo::testing {
namespace {

using State = SwitcherInteractionStateMachine::State;

constexpr std::size_t eventsPerRun = 100'000;

const std::vector<std::string_view> modifierKeys = {"option", "control", "shift", "command"};
const std::vector<std::string_view> ordinaryKeys = {"tab",  "grave", "escape", "left", "right",  "up",
                                                    "down", "space", "return", "a",    "delete", "e"};

// Drives the interceptor with a random stream of keyboard activity and system interruptions, checking
// after every event what must always hold, against a record kept by the test itself.
class InterceptorRandomizedStreamTest : public InterceptorFixture,
                                        public ::testing::WithParamInterface<std::uint32_t> {
protected:
    void SetUp() override { install(); }

    struct KeyRecord {
        bool lastKeyDownReachedApplication = false;
        bool interrupted = false; // the tap was disabled, or the interaction reset, since the key went down
    };

    std::string_view pick(const std::vector<std::string_view>& keys) {
        return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
    }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random); }

    void interruptHeldKeys() {
        for (auto& [keyCode, record] : keys) {
            record.interrupted = true;
        }
    }

    // One keyboard event, checked. Answers a description of the first broken rule, or nothing.
    std::string postKey(std::string_view name, EventType type) {
        const std::int64_t keyCode = *KeyboardLayout::keyCode(name);
        const bool seen = events->isTapEnabled(*interceptor->eventTap());
        const bool commandOrControl = keyboard.modifierFlags() & (EventFlag::command | EventFlag::control);
        const bool openBefore = launcher->active || coordinator->isSessionActive();
        const int sessionCallsBefore = sessionDriver->callCount;
        const std::size_t launcherCallsBefore = launcher->calls.size();
        const std::size_t receivedBefore = events->receivedEvents().size();

        if (type == EventTypeCode::keyUp) {
            keyboard.release(keyCode);
        } else if (keyboard.isDown(keyCode)) {
            keyboard.repeat(keyCode);
        } else {
            keyboard.press(keyCode);
        }
        const bool reached = events->receivedEvents().size() > receivedBefore;
        ++postedEvents;
        if (KeyboardLayout::modifierFlag(keyCode)) {
            return {};
        }
        std::ostringstream broken;
        if (type == EventTypeCode::keyUp) {
            const KeyRecord record = keys[keyCode];
            keys.erase(keyCode);
            if (seen && !record.interrupted && reached != record.lastKeyDownReachedApplication) {
                broken << "key-up of " << name << (reached ? " passed" : " was swallowed")
                       << " unlike its key-down";
            }
            return broken.str();
        }
        KeyRecord& record = keys[keyCode];
        if (type == EventTypeCode::keyDown) {
            record = KeyRecord{};
        }
        record.lastKeyDownReachedApplication = reached;
        const bool gesture =
            sessionDriver->callCount != sessionCallsBefore ||
            (!commandOrControl && (openBefore || launcher->calls.size() != launcherCallsBefore));
        if (seen && gesture && reached) {
            broken << "gesture key-down of " << name << " reached the application";
        }
        return broken.str();
    }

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
        if (choice < 85) {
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

    void interrupt(int choice) {
        if (choice < 88) {
            events->disableTap(*interceptor->eventTap(), chance(0.5) ? EventTypeCode::tapDisabledByTimeout
                                                                     : EventTypeCode::tapDisabledByUserInput);
            interruptHeldKeys();
        } else if (choice < 90) {
            session.distributedCenter->post(Notification{std::string(screenIsLockedNotification), {}});
            interruptHeldKeys();
        } else if (choice < 91) {
            session.workspace->postSystemNotification(WorkspaceNotification::screensDidSleep);
            interruptHeldKeys();
        } else if (choice < 96) {
            setPreferences([this](SwitcherPreferences& value) {
                value.shortcutConfiguration.holdModifier =
                    chance(0.7) ? SwitcherHoldModifier::option : SwitcherHoldModifier::control;
                value.shortcutConfiguration.triggerKeyCode = chance(0.8) ? 48 : chance(0.5) ? 50 : 53;
                value.reverseCyclingEnabled = chance(0.7);
                value.sameApplicationCyclingEnabled = chance(0.7);
            });
        } else {
            enumeration->windows.resize(std::uniform_int_distribution<std::size_t>(0, 3)(random),
                                        makeWindow(9, editor, "Editor", "Nine"));
        }
    }

    // The disabled tap hears of it on some later pass of the run loop.
    void maybeRunTheLoop() {
        if (chance(0.5)) {
            const bool noticePending = !events->isTapEnabled(*interceptor->eventTap());
            session.runLoop->runUntilIdle();
            if (noticePending) {
                interruptHeldKeys();
            }
        }
    }

    std::string invariantViolation() const {
        const bool active = coordinator->isSessionActive();
        const auto count = static_cast<std::ptrdiff_t>(coordinator->sessionWindows().size());
        const std::ptrdiff_t index = coordinator->selectedIndex();
        if (active ? (count == 0 || index < 0 || index >= count) : (count != 0 || index != 0)) {
            return "session invariant broken";
        }
        if (active != (interceptor->interactionState() == State::sessionActive)) {
            return "state machine and session disagree";
        }
        return {};
    }

    std::mt19937 random{GetParam()};
    std::map<std::int64_t, KeyRecord> keys;
    std::size_t postedEvents = 0;
};

TEST_P(InterceptorRandomizedStreamTest, KeyUpsFollowTheirKeyDownsAndNoGestureKeyLeaks) {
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
        ASSERT_TRUE(broken.empty()) << broken << " at step " << stepNumber << " (seed " << GetParam() << ")";
    }
    EXPECT_GT(session.log->count("interaction state reset (com.apple.screenIsLocked)"), 0u);
    EXPECT_GT(activation->activated.size(), 0u) << "the stream should reach commits";
    EXPECT_GT(launcher->calls.size(), 0u) << "the stream should reach the launcher";
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, InterceptorRandomizedStreamTest, ::testing::Values(1u, 42u, 20261218u));

} // namespace
} // namespace wendlo::testing
