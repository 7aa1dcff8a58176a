/*
 * Tests the desktop model that the simulated platform services share: windows in front-to-back
 * order, focus, and the changes reported to subscribers. Change callbacks run during the call that
 * causes them, while workspace notifications wait for the run loop. Accessibility calls read and
 * write the same model, and an application that does not answer costs virtual time. A randomised
 * test finally compares each application's own window list with the full one.
 */
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace wendlo {
namespace {

std::string describe(const DesktopChange& change) {
    // Indexed by the numeric value of the change's kind, so the names must stay in the order of
    // that enumeration, and a new kind needs its name here.
    const char* names[] = {"launched", "activated", "terminated", "focus",
                           "created",  "destroyed", "minimized",  "deminimized"};
    std::string text =
        names[static_cast<int>(change.kind)] + std::string(" ") + std::to_string(change.processIdentifier);
    // Changes that concern no window leave the suffix out: "activated 10", but "focus 10/2".
    if (change.windowIdentifier) {
        text += "/" + std::to_string(*change.windowIdentifier);
    }
    return text;
}

class SimulatedDesktopTest : public ::testing::Test {
protected:
    // Every window is added behind the others, so the order from the front is 1, 2, 3. The
    // subscription comes last, which keeps the setup's own changes out of the record.
    SimulatedDesktopTest() {
        session.desktop->addApplication({.processIdentifier = 10, .localizedName = "Browser"});
        session.desktop->addApplication({.processIdentifier = 20, .localizedName = "Editor"});
        session.desktop->addWindow({.windowIdentifier = 1, .owningProcessIdentifier = 10, .title = "News"},
                                   WindowPlacement::behindAll);
        session.desktop->addWindow(
            {.windowIdentifier = 2, .owningProcessIdentifier = 10, .title = "Mail", .isMinimized = true},
            WindowPlacement::behindAll);
        session.desktop->addWindow(
            {.windowIdentifier = 3, .owningProcessIdentifier = 20, .title = "main.cpp"},
            WindowPlacement::behindAll);
        session.desktop->activateApplication(10);
        subscription = session.desktop->observeChanges(
            [this](const DesktopChange& change) { changes.push_back(describe(change)); });
    }

    testing::SimulatedSession session;
    std::vector<std::string> changes;
    // Declared last and so destroyed first, while the vector its callback writes to still exists.
    Subscription subscription;
};

TEST_F(SimulatedDesktopTest, ClickingAMinimisedWindowOfAnotherApplicationReportsEachStep) {
    // With the editor in front, the click has to switch applications as well as restore the
    // window.
    session.desktop->activateApplication(20);
    changes.clear();

    session.desktop->focusWindow(2);
    EXPECT_EQ(changes, (std::vector<std::string>{"deminimized 10/2", "activated 10", "focus 10/2"}));
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), 10);
    EXPECT_EQ(session.desktop->focusedWindowIdentifier(), 2u);
    // Window 2 started behind window 1, so this shows that focusing also reorders the list.
    EXPECT_EQ(session.desktop->windowsInOrder().front()->windowIdentifier, 2u);
}

TEST_F(SimulatedDesktopTest, ClosingTheFocusedWindowMovesFocusToTheNextOne) {
    session.desktop->focusWindow(1);
    changes.clear();
    session.desktop->closeWindow(1);
    // Window 2 is minimised, so focus falls to no window of the browser.
    EXPECT_EQ(changes, (std::vector<std::string>{"destroyed 10/1"}));
    // Window 3 is visible but belongs to the editor, and focus does not cross over to another
    // application.
    EXPECT_EQ(session.desktop->focusedWindowIdentifier(), std::nullopt);
}

TEST_F(SimulatedDesktopTest, WorkspaceNotificationsArriveFromTheMainQueueWithTheApplication) {
    std::vector<std::string> received;
    session.workspace->notificationCenter().addObserver(
        WorkspaceNotification::didTerminateApplication, [&](const Notification& note) {
            const auto* application =
                note.userInfoValue<RunningApplication>(WorkspaceNotification::applicationKey);
            received.push_back(application ? application->localizedName.value_or("?") : "none");
        });

    session.desktop->terminateApplication(20);
    // The model changes at once but the notification is still queued, so listeners see the
    // application only after it is gone from the workspace. The notification must therefore carry
    // the application itself, as looking up 20 would find nothing.
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(session.workspace->runningApplication(20));
    session.runLoop->runUntilIdle();
    EXPECT_EQ(received, std::vector<std::string>{"Editor"});
}

TEST_F(SimulatedDesktopTest, AccessibilityReflectsTheModelAndItsFaults) {
    const AXUIElement browser =
        makeApplicationElement(*session.accessibility, 10, accessibilityMessagingTimeout);
    auto windows = session.accessibility->copyAttributeValue(browser, AccessibilityAttribute::windows);
    ASSERT_EQ(windows.error, AXError::success);
    // Minimised windows are listed too, so Mail counts.
    ASSERT_EQ(windows.value->arrayValue()->size(), 2u);

    // The list runs front to back, so index 1 is window 2. The element is kept and used again
    // after that window closes.
    const AXUIElement mail = *(*windows.value->arrayValue())[1].elementValue();
    EXPECT_EQ(*session.accessibility->copyAttributeValue(mail, AccessibilityAttribute::minimized).value,
              CFValue::boolean(true));
    EXPECT_EQ(session.accessibility->setAttributeValue(mail, AccessibilityAttribute::minimized,
                                                       CFValue::boolean(false)),
              AXError::success);
    EXPECT_FALSE(session.desktop->window(2)->isMinimized);

    session.desktop->closeWindow(2);
    // The element outlives its window, and reading through it gives an error instead of old data.
    EXPECT_EQ(session.accessibility->copyAttributeValue(mail, AccessibilityAttribute::title).error,
              AXError::invalidUIElement);

    session.desktop->setAccessibilityTrusted(false);
    EXPECT_EQ(session.accessibility->copyAttributeValue(browser, AccessibilityAttribute::windows).error,
              AXError::apiDisabled);
}

TEST_F(SimulatedDesktopTest, AnApplicationThatDoesNotAnswerCostsItsMessagingTimeout) {
    session.desktop->application(20)->respondsToAccessibility = false;
    const Date before = session.runLoop->now();

    const AXUIElement editor =
        makeApplicationElement(*session.accessibility, 20, accessibilityMessagingTimeout);
    EXPECT_EQ(session.accessibility->copyAttributeValue(editor, AccessibilityAttribute::windows).error,
              AXError::cannotComplete);
    // The failed call moves the virtual clock by the timeout set on the element, here a quarter of
    // a second; no real time is spent waiting.
    EXPECT_DOUBLE_EQ(session.runLoop->now().secondsSince(before), 0.25);

    // Without a timeout set, the system's default applies.
    session.accessibility->copyAttributeValue(SimulatedAccessibility::applicationElement(20),
                                              AccessibilityAttribute::windows);
    // Measured from the same starting point, so the first call's 0.25 is part of the sum.
    EXPECT_DOUBLE_EQ(session.runLoop->now().secondsSince(before),
                     0.25 + SimulatedAccessibility::systemDefaultMessagingTimeout);
}

// Each application's windows must follow every change to the window list: windows opened in front
// and added behind, windows clicked or raised to the front, closed, and applications quitting.
TEST_F(SimulatedDesktopTest, EachApplicationsWindowsFollowEveryChangeInFrontToBackOrder) {
    const std::vector<ProcessIdentifier> processes = {10, 20, 30};
    session.desktop->addApplication({.processIdentifier = 30, .localizedName = "Terminal"});
    // A fixed seed repeats the same sequence with the same standard library, so the step number in
    // a failure can be reached again.
    std::mt19937 random(7);
    // Both ends are included, hence the size minus one for indexes. The two arguments must have
    // one type for the distribution's type to be deduced, hence std::size_t{0}.
    const auto pick = [&](auto low, auto high) { return std::uniform_int_distribution(low, high)(random); };
    for (int step = 0; step < 400; ++step) {
        const auto windows = session.desktop->windowsInOrder();
        // An empty list has no valid index, and its size minus one would wrap around. The number 0
        // is passed on instead, so focusing, raising and closing also have to cope when there is
        // no window to name.
        const WindowIdentifier someWindow =
            windows.empty() ? 0 : windows[pick(std::size_t{0}, windows.size() - 1)]->windowIdentifier;
        const ProcessIdentifier someProcess = processes[pick(std::size_t{0}, processes.size() - 1)];
        switch (pick(0, 5)) {
        case 0:
            session.desktop->openWindow({.owningProcessIdentifier = someProcess});
            break;
        case 1:
            session.desktop->addWindow({.owningProcessIdentifier = someProcess}, WindowPlacement::behindAll);
            break;
        case 2:
            session.desktop->focusWindow(someWindow);
            break;
        case 3:
            session.desktop->raiseWindow(someWindow);
            break;
        case 4:
            session.desktop->closeWindow(someWindow);
            break;
        default:
            // Quitting takes all of an application's windows, so it is kept rare: one roll in six,
            // then one in ten, is about 7 of the 400 steps. The application is added again at once
            // so that later steps can still give it windows.
            if (pick(0, 9) == 0) {
                session.desktop->terminateApplication(someProcess);
                session.desktop->addApplication({.processIdentifier = someProcess});
            }
        }
        for (const ProcessIdentifier process : processes) {
            // Filtering the full list gives the reference answer. It holds pointers, so the two
            // lists must name the very same windows in the same order, not just equal ones.
            std::vector<const SimulatedWindow*> expected;
            for (const SimulatedWindow* window : session.desktop->windowsInOrder()) {
                if (window->owningProcessIdentifier == process) {
                    expected.push_back(window);
                }
            }
            // All three applications are checked after every step, because a change to one must
            // not disturb the lists of the others.
            ASSERT_EQ(session.desktop->windowsOf(process), expected) << "step " << step;
        }
    }
}

} // namespace
} // namespace wendlo
