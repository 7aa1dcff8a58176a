/*
 * Checks that notices of sleep, screen sleep, a resigned session and a locked screen reach one
 * callback, each under its own notification name, and only between start() and stop(). The fixture
 * gives the observers a simulated workspace and a simulated distributed center, posts to both and
 * collects the reported reasons in order. Counting the registrations in the two centers shows
 * whether a repeated start, a stop or a destruction leaves the right number behind.
 */
#include "support/SimulatedSession.h"
#include "switcher/InterruptionObservers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo::testing {
namespace {

class InterruptionObserversTest : public ::testing::Test {
protected:
    // The posting order is fixed, three through the workspace and then the lock through the
    // distributed center, and the expected lists below depend on it.
    void postEveryInterruption() {
        for (const std::string_view name :
             {WorkspaceNotification::willSleep, WorkspaceNotification::screensDidSleep,
              WorkspaceNotification::sessionDidResignActive}) {
            session.workspace->postSystemNotification(name);
        }
        session.distributedCenter->post(Notification{std::string(screenIsLockedNotification), {}});
    }
    // Adds up both centers, so a registration forgotten in either one shows.
    std::size_t observerCount() const {
        return session.workspace->simulatedNotificationCenter().observerCount() +
               session.distributedCenter->observerCount();
    }

    SimulatedSession session;
    std::vector<std::string> reasons;
    // Members are destroyed in reverse order, so the observers go before the reasons their
    // callback writes to.
    std::unique_ptr<InterruptionObservers> observers = std::make_unique<InterruptionObservers>(
        session.workspace, session.distributedCenter,
        [this](std::string_view reason) { reasons.emplace_back(reason); });
};

TEST_F(InterruptionObserversTest, EachInterruptionIsReportedByItsNameOnlyWhileStarted) {
    postEveryInterruption();
    EXPECT_TRUE(reasons.empty()) << "not started";

    observers->start();
    observers->start();
    EXPECT_EQ(observerCount(), 4u) << "starting twice observes once";
    // An application switch comes through the same workspace center but is no interruption, so it
    // must add no reason.
    session.workspace->postSystemNotification(WorkspaceNotification::didActivateApplication);
    postEveryInterruption();
    EXPECT_EQ(reasons, (std::vector<std::string>{
                           "NSWorkspaceWillSleepNotification", "NSWorkspaceScreensDidSleepNotification",
                           "NSWorkspaceSessionDidResignActiveNotification", "com.apple.screenIsLocked"}));

    observers->stop();
    EXPECT_EQ(observerCount(), 0u);
    postEveryInterruption();
    EXPECT_EQ(reasons.size(), 4u);

    observers->start();
    session.distributedCenter->post(Notification{std::string(screenIsLockedNotification), {}});
    EXPECT_EQ(reasons.size(), 5u) << "stopped observers can start again";
}

TEST_F(InterruptionObserversTest, AHandlerThatStopsTheObserversHearsNoMore) {
    // The handler calls stop() while the first notification is still being delivered; the other
    // three, the lock in the second center included, must then find no observer.
    observers = std::make_unique<InterruptionObservers>(session.workspace, session.distributedCenter,
                                                        [this](std::string_view reason) {
                                                            reasons.emplace_back(reason);
                                                            observers->stop();
                                                        });
    observers->start();
    postEveryInterruption();
    EXPECT_EQ(reasons, (std::vector<std::string>{"NSWorkspaceWillSleepNotification"}));
    EXPECT_EQ(observerCount(), 0u);
}

TEST_F(InterruptionObserversTest, DestroyedObserversLeaveNoObserverBehind) {
    observers->start();
    observers.reset();
    EXPECT_EQ(observerCount(), 0u);
    postEveryInterruption();
    EXPECT_TRUE(reasons.empty());
}

} // namespace
} // namespace wendlo::testing
