/*
 * Checks how accessibility subscriptions are accepted, refused and delivered against a simulated
 * desktop. A subscription ties an observer, an element and a notification name to a context
 * pointer; desktop changes are then queued, and the callback runs only when the run loop does.
 * Tests therefore change the desktop, call run() and read the recorded lines. The fixture observes
 * process 10 and keeps process 20 as the application whose events must stay out.
 */
#include "platform/simulated/SimulatedAccessibilityObservation.h"
#include "support/SimulatedSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Received {
    std::vector<std::string> lines;
};

void recordNotification(AccessibilityObserver& observer, const AXUIElement& element,
                        std::string_view notification, void* context) {
    // The context is the address that add() passed when subscribing. A line reads like "10
    // AXApplicationActivated #0": process, notification, element number, where 0 is the
    // application element itself.
    static_cast<Received*>(context)->lines.push_back(
        std::to_string(observer.processIdentifier()) + " " + std::string(notification) + " #" +
        std::to_string(SimulatedAccessibility::keyOf(element)->elementNumber));
}

class SimulatedAccessibilityObservationTest : public ::testing::Test {
protected:
    // The order of the members matters: the observation is built from the session's desktop, and
    // the observer is destroyed before the record that its callbacks write to.
    SimulatedSession session;
    SimulatedAccessibilityObservation observation{session.desktop};
    Received received;
    AXObserver observer;
    AXUIElement application = SimulatedAccessibility::applicationElement(10);
    std::uint32_t inboxElement = 0;
    std::uint32_t draftElement = 0;

    SimulatedAccessibilityObservationTest() {
        for (ProcessIdentifier process : {10, 20}) {
            SimulatedApplication app;
            app.processIdentifier = process;
            session.desktop->addApplication(app);
        }
        SimulatedWindow inbox;
        inbox.owningProcessIdentifier = 10;
        inboxElement = session.desktop->addWindow(inbox).elementNumber;
        // The same description added twice makes two windows, told apart by their element numbers.
        draftElement = session.desktop->addWindow(inbox, WindowPlacement::behindAll).elementNumber;
        SimulatedWindow other;
        other.owningProcessIdentifier = 20;
        session.desktop->addWindow(other, WindowPlacement::behindAll);
        EXPECT_EQ(observation.createObserver(10, &recordNotification, observer), AXError::success);
        // Delivery goes through this source, so without it in the loop's mode nothing would reach
        // the callback.
        session.runLoop->addSource(observer->runLoopSource(), RunLoopMode::defaultMode);
    }

    AXError add(const AXUIElement& element, std::string_view name) {
        return observation.addNotification(observer, element, name, &received);
    }
    void run() { session.runLoop->runUntilIdle(); }
};

TEST_F(SimulatedAccessibilityObservationTest, SubscriptionsAnswerThePlatformsErrors) {
    EXPECT_EQ(add(application, AccessibilityNotification::windowCreated), AXError::success);
    EXPECT_EQ(add(application, AccessibilityNotification::windowCreated),
              AXError::notificationAlreadyRegistered);
    // The observer was created for process 10, so an element of process 20 is a wrong argument,
    // even though that process is running.
    EXPECT_EQ(add(SimulatedAccessibility::applicationElement(20), AccessibilityNotification::windowCreated),
              AXError::illegalArgument);
    // The process matches but no window has this number, which is reported as a dead element and
    // not as a bad argument.
    EXPECT_EQ(add(SimulatedAccessibility::windowElement(10, 99999), AccessibilityNotification::windowCreated),
              AXError::invalidUIElement);
    EXPECT_EQ(add(AXUIElement(), AccessibilityNotification::windowCreated), AXError::illegalArgument);
    EXPECT_EQ(
        observation.addNotification(nullptr, application, AccessibilityNotification::windowCreated, nullptr),
        AXError::illegalArgument);

    // The refusal is set on the application and matched by notification name, so windowCreated is
    // unaffected.
    session.desktop->application(10)->refusedAccessibilityNotifications.insert("AXWindowMiniaturized");
    EXPECT_EQ(add(application, AccessibilityNotification::windowMiniaturized),
              AXError::notificationUnsupported);

    // Removing this subscription also prepares the last check: adding it again would otherwise
    // succeed, so apiDisabled can come only from the lost permission.
    EXPECT_EQ(observation.removeNotification(observer, application, AccessibilityNotification::windowCreated),
              AXError::success);
    EXPECT_EQ(observation.removeNotification(observer, application, AccessibilityNotification::windowCreated),
              AXError::notificationNotRegistered);

    session.desktop->setAccessibilityTrusted(false);
    EXPECT_EQ(add(application, AccessibilityNotification::windowCreated), AXError::apiDisabled);
}

// Three different refusals: 0 is no valid process, 77 is not running, and 20 is running but turns
// observers away. The output handle stays null through all of them.
TEST_F(SimulatedAccessibilityObservationTest, ObserversAreRefusedForMissingOrUnwillingProcesses) {
    AXObserver refused;
    EXPECT_EQ(observation.createObserver(0, &recordNotification, refused), AXError::illegalArgument);
    EXPECT_EQ(observation.createObserver(77, &recordNotification, refused), AXError::failure);
    session.desktop->application(20)->acceptsAccessibilityObservers = false;
    EXPECT_EQ(observation.createObserver(20, &recordNotification, refused), AXError::cannotComplete);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(SimulatedAccessibilityObservationTest, ASubscriptionOnAWindowCoversThatWindowOnly) {
    ASSERT_EQ(add(SimulatedAccessibility::windowElement(10, inboxElement),
                  AccessibilityNotification::windowMiniaturized),
              AXError::success);
    const WindowIdentifier inbox = session.desktop->windowWithElement(10, inboxElement)->windowIdentifier;
    const WindowIdentifier draft = session.desktop->windowWithElement(10, draftElement)->windowIdentifier;
    // The draft goes first, so a subscription that covered the whole application would record an
    // extra line ahead of the inbox's.
    session.desktop->minimizeWindow(draft);
    session.desktop->minimizeWindow(inbox);
    run();
    EXPECT_THAT(received.lines, ElementsAre("10 AXWindowMiniaturized #" + std::to_string(inboxElement)));
}

TEST_F(SimulatedAccessibilityObservationTest, NotificationsOfOtherProcessesAndAfterReleaseAreNotDelivered) {
    ASSERT_EQ(add(application, AccessibilityNotification::applicationActivated), AXError::success);
    // Process 20 comes to the front first, so that activating 10 is a real switch. Both
    // activations happen, but only the one of the observed process is recorded.
    session.desktop->activateApplication(20);
    session.desktop->activateApplication(10);
    run();
    EXPECT_THAT(received.lines, ElementsAre("10 AXApplicationActivated #0"));

    received.lines.clear();
    session.desktop->activateApplication(20);
    session.desktop->activateApplication(10); // queued, then the observer is released
    // Work already queued must not reach a released observer. The run loop was given its source,
    // yet that does not keep the observer alive, as the count of 0 shows.
    observer.reset();
    run();
    EXPECT_THAT(received.lines, IsEmpty());
    EXPECT_EQ(observation.liveObserverCount(), 0u);
}

} // namespace
} // namespace wendlo::testing
