/*
 * Checks how an event tap is installed, removed, re-enabled and torn down, against a simulated
 * event system instead of the real one. Typed keys go from the simulated keyboard through the tap
 * to CallbackTarget, which swallows them; what it lets by, or what is typed with no tap in place,
 * shows up in receivedEvents. The tests therefore compare the two sides: a key counted by the
 * target must be absent from the received events, and the other way round. Failures are provoked
 * by switches on the simulation and must leave no valid tap behind.
 */
#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedKeyboard.h"
#include "support/SimulatedSession.h"
#include "switcher/EventTapInstallation.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

// A callback target that counts what it is called with and swallows every key event.
struct CallbackTarget {
    int keyEvents = 0;
    std::vector<EventType> otherEvents;

    static Event* callback(EventTapProxy, EventType type, Event* event, void* userInfo) {
        // userInfo is the pointer that install() handed over together with this function, so the
        // target has to outlive the tap.
        auto* target = static_cast<CallbackTarget*>(userInfo);
        if (type == EventTypeCode::keyDown || type == EventTypeCode::keyUp) {
            ++target->keyEvents;
            // Returning null drops the event; returning it, as below, lets it continue.
            return nullptr;
        }
        target->otherEvents.push_back(type);
        return event;
    }
};

class EventTapInstallationTest : public ::testing::Test {
protected:
    bool install() { return installation->install(&CallbackTarget::callback, &target); }
    bool logged(LogLevel level, const std::string& line) const {
        return session.log->contains(LogCategory::shortcutInterception, level, line);
    }

    // Declaration order matters: the event system needs the session's desktop, and the keyboard
    // and installation need the event system. Destruction runs backwards, so the tap goes before
    // the target its callback points to.
    SimulatedSession session;
    std::shared_ptr<SimulatedEventSystem> events = std::make_shared<SimulatedEventSystem>(session.desktop);
    SimulatedKeyboard keyboard{events, session.runLoop};
    CallbackTarget target;
    std::unique_ptr<EventTapInstallation> installation =
        std::make_unique<EventTapInstallation>(events, session.runLoop);
};

TEST_F(EventTapInstallationTest, AnInstalledTapSeesTheKeyboardUntilItIsRemoved) {
    ASSERT_TRUE(install());
    EXPECT_TRUE(logged(LogLevel::info, "event tap created and enabled"));
    keyboard.type("a");
    // Typing one key makes two events, a key-down and a key-up.
    EXPECT_EQ(target.keyEvents, 2);
    EXPECT_TRUE(events->receivedEvents().empty());

    EXPECT_TRUE(install()) << "a second install keeps the tap";
    EXPECT_EQ(events->validTapCount(), 1u);
    EXPECT_EQ(session.log->count("event tap created and enabled"), 1u);

    installation->remove();
    EXPECT_FALSE(installation->isInstalled());
    EXPECT_EQ(events->validTapCount(), 0u);
    keyboard.type("a");
    EXPECT_EQ(target.keyEvents, 2);
    // The target's count stays at 2 while the application now gets the pair itself.
    EXPECT_EQ(events->receivedEvents().size(), 2u);
    installation->remove();

    ASSERT_TRUE(install()) << "a removed tap can be installed again";
    keyboard.type("a");
    EXPECT_EQ(target.keyEvents, 4);
}

TEST_F(EventTapInstallationTest, WithoutAccessibilityTrustNothingIsMadeAndTheNextTryCanSucceed) {
    session.desktop->setAccessibilityTrusted(false);
    EXPECT_FALSE(install());
    EXPECT_TRUE(logged(LogLevel::error, "event tap creation failed; accessibility trust is likely missing"));
    EXPECT_FALSE(installation->tap());

    session.desktop->setAccessibilityTrusted(true);
    EXPECT_TRUE(install());
    EXPECT_EQ(events->validTapCount(), 1u);
}

TEST_F(EventTapInstallationTest, AFailedRunLoopSourceInvalidatesTheTap) {
    events->setRunLoopSourceCreationFailsForTesting(true);
    EXPECT_FALSE(install());
    EXPECT_TRUE(logged(LogLevel::error, "event tap run-loop source creation failed"));
    // The tap had already been made when its source failed, so a count of zero shows that it was
    // not left behind.
    EXPECT_EQ(events->validTapCount(), 0u);
    EXPECT_FALSE(installation->tap());

    events->setRunLoopSourceCreationFailsForTesting(false);
    EXPECT_TRUE(install());
    EXPECT_EQ(events->validTapCount(), 1u);
}

TEST_F(EventTapInstallationTest, ADisabledTapIsTurnedBackOnWithTheReasonLogged) {
    ASSERT_TRUE(install());
    events->disableTap(*installation->tap(), EventTypeCode::tapDisabledByUserInput);
    // Running the loop lets the callback hear of the disabling before the checks. This target only
    // records it, so the tap is still off until the test calls reEnableAfterDisable itself.
    session.runLoop->runUntilIdle();
    ASSERT_EQ(target.otherEvents, (std::vector<EventType>{EventTypeCode::tapDisabledByUserInput}))
        << "the system tells the callback";
    EXPECT_FALSE(events->isTapEnabled(*installation->tap()));

    installation->reEnableAfterDisable(EventTypeCode::tapDisabledByUserInput);
    EXPECT_TRUE(events->isTapEnabled(*installation->tap()));
    // The log prints the event type as an unsigned number: 4294967295 for user input here,
    // 4294967294 for the timeout below.
    EXPECT_TRUE(logged(LogLevel::error, "event tap disabled (type 4294967295); re-enabled"));
    keyboard.type("a");
    EXPECT_EQ(target.keyEvents, 2);

    installation->remove();
    installation->reEnableAfterDisable(EventTypeCode::tapDisabledByTimeout);
    EXPECT_EQ(session.log->count("event tap disabled (type 4294967294); re-enabled"), 0u)
        << "no tap, nothing to turn on";
}

TEST_F(EventTapInstallationTest, DestroyingTheInstallationTearsItsTapDown) {
    ASSERT_TRUE(install());
    installation.reset();
    EXPECT_EQ(events->validTapCount(), 0u);
    keyboard.type("a");
    EXPECT_EQ(target.keyEvents, 0);
    EXPECT_EQ(events->receivedEvents().size(), 2u);
}

} // namespace
} // namespace wendlo::testing
