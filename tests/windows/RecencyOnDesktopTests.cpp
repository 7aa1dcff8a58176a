/*
 * Runs window clicks, closes and application quits on a simulated desktop and checks the
 * most-recent-first window order that the tracker derives from them. The fixture joins the
 * desktop, the focus event source and the tracker through one shared session, whose run loop
 * supplies the time and delivers pending notifications. A test starts tracking, acts through click
 * or the desktop itself, then passes a fresh enumeration to orderedByRecency and compares the
 * identifiers. A focus change reaches the tracker through the source once the loop runs, unless
 * the test records it directly.
 */
#include "platform/simulated/SimulatedAccessibilityObservation.h"
#include "support/SimulatedSession.h"
#include "windows/AccessibilityWindowFocusEventSource.h"
#include "windows/MostRecentlyUsedWindowTracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// The focus event source and the tracker wired as the application wires them, on the simulated
// desktop; the user acts through the desktop and the order is read as a switcher session would.
class RecencyOnDesktopTest : public ::testing::Test {
protected:
    static constexpr ProcessIdentifier mail = 10;
    static constexpr ProcessIdentifier notes = 20;
    static constexpr ProcessIdentifier safari = 30; // refuses Accessibility observers
    static constexpr ProcessIdentifier music = 40;

    // Declared first because the members below use it in their initialisers; for the same reason
    // it is destroyed after them.
    SimulatedSession session;
    std::shared_ptr<SimulatedAccessibilityObservation> observation =
        std::make_shared<SimulatedAccessibilityObservation>(session.desktop);
    std::shared_ptr<AccessibilityWindowFocusEventSource> source = AccessibilityWindowFocusEventSource::make(
        session.accessibility, observation, session.workspace, session.runLoop);
    // The tracker gets an empty FocusedWindowProvider and maps elements to processes through a
    // lambda that captures the fixture, so that lambda must not be called once the fixture is
    // gone.
    std::shared_ptr<MostRecentlyUsedWindowTracker> tracker = std::make_shared<MostRecentlyUsedWindowTracker>(
        source, session.clock(), FocusedWindowProvider{},
        [this](const AXUIElement& element) { return session.accessibility->processNamedBy(element); });

    RecencyOnDesktopTest() {
        addApplication(mail, "Mail");
        addApplication(notes, "Notes");
        addApplication(safari, "Safari").acceptsAccessibilityObservers = false;
        addApplication(music, "Music");
        addWindow(1, mail, "Inbox");
        addWindow(2, mail, "Draft");
        addWindow(3, notes, "Shopping");
        addWindow(4, safari, "News");
        addWindow(5, safari, "Weather");
        addWindow(6, music, "Library");
        // Library gets the focus and the loop is drained before the observer is set, so this first
        // focus leaves no trace in the recency order: the tests expect window 6 behind windows
        // that were never clicked.
        session.desktop->focusWindow(6);
        session.runLoop->runUntilIdle();
        source->setObserver(tracker);
    }

    // Returns the desktop's own record rather than the moved-from local, so a caller can still
    // change it, as the constructor does for Safari. The lookup has to find the process just
    // added, since its result is dereferenced.
    SimulatedApplication& addApplication(ProcessIdentifier process, std::string name) {
        SimulatedApplication application;
        application.processIdentifier = process;
        application.localizedName = std::move(name);
        session.desktop->addApplication(std::move(application));
        return *session.desktop->application(process);
    }
    void addWindow(WindowIdentifier identifier, ProcessIdentifier process, std::string title) {
        SimulatedWindow window;
        window.windowIdentifier = identifier;
        window.owningProcessIdentifier = process;
        window.title = std::move(title);
        window.bounds = Rect::make(40.0 * identifier, 40, 800, 600);
        // Each window goes behind those already present, so the constructor leaves them in
        // identifier order until it focuses window 6.
        session.desktop->addWindow(std::move(window), WindowPlacement::behindAll);
    }

    // The user clicks a window a second after the previous action.
    void click(WindowIdentifier identifier) {
        // Time moves before the focus change, so consecutive clicks get distinct timestamps; the
        // loop then runs until the resulting notifications are delivered.
        session.runLoop->advance(1);
        session.desktop->focusWindow(identifier);
        session.runLoop->runUntilIdle();
    }

    // What an enumeration would answer: the desktop's ordinary windows, front to back.
    std::vector<SwitchableWindow> enumerate() const {
        std::vector<SwitchableWindow> windows;
        for (const SimulatedWindow* window : session.desktop->windowsInOrder()) {
            const SimulatedApplication* application =
                session.desktop->application(window->owningProcessIdentifier);
            if (window->layer != 0 || !window->isAccessible || !application) {
                continue;
            }
            SwitchableWindow record;
            record.windowIdentifier = window->windowIdentifier;
            record.owningProcessIdentifier = window->owningProcessIdentifier;
            record.owningApplicationName = application->localizedName.value_or("");
            record.windowTitle = window->title;
            record.accessibilityElement =
                AccessibilityWindowElement(session.accessibility->elementFor(*window));
            record.isMinimized = window->isMinimized;
            record.screenFrame = window->bounds;
            windows.push_back(std::move(record));
        }
        return windows;
    }
    static std::vector<WindowIdentifier> identifiers(const std::vector<SwitchableWindow>& windows) {
        std::vector<WindowIdentifier> result;
        for (const SwitchableWindow& window : windows) {
            result.push_back(window.windowIdentifier);
        }
        return result;
    }
};

TEST_F(RecencyOnDesktopTest, ClicksClosesAndQuitsGiveTheExpectedOrder) {
    tracker->startTracking();
    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), ElementsAre(mail, notes, music));

    const Date start = session.runLoop->now();
    click(3); // Notes, before any enumeration has seen its window
    click(4); // Safari: known only through its activation
    // Window 3 leads although 4 was clicked later: Safari takes no observer, so its click arrives
    // as an application activation, which gives window 4 no focus time.
    EXPECT_THAT(identifiers(tracker->orderedByRecency(enumerate())), ElementsAre(3, 4, 5, 6, 1, 2));

    click(6);
    click(2);
    click(1);
    session.runLoop->advance(1);
    session.desktop->closeWindow(2);
    session.runLoop->advance(1);
    session.desktop->terminateApplication(music);
    session.runLoop->runUntilIdle();
    click(5);
    click(1);

    const std::vector<SwitchableWindow> ordered = tracker->orderedByRecency(enumerate());
    EXPECT_THAT(identifiers(ordered), ElementsAre(1, 3, 5, 4));
    // Seven clicks and two separate advances make this start + 9. Window 1 was clicked last and
    // carries that time, while window 3 keeps start + 1. Window 5 was clicked at start + 8, but
    // belongs to Safari and so stays at distantPast.
    EXPECT_EQ(ordered[0].lastFocusedTimestamp, session.runLoop->now());
    EXPECT_EQ(ordered[1].lastFocusedTimestamp, start.addingSeconds(1))
        << "the time of the click, not the enumeration";
    EXPECT_EQ(ordered[2].lastFocusedTimestamp, Date::distantPast());

    const auto log = session.log->texts(LogCategory::recencyTracking);
    EXPECT_THAT(
        log, Contains("AXObserverCreate failed for process 30 (AXError -25204); using application-activation "
                      "fallback"));
    EXPECT_THAT(log, Contains("Resolved pending focus observation to window 3"));
    EXPECT_THAT(log, Contains("Purged destroyed window 2 from the recency stack"));
    EXPECT_THAT(log, Contains("Purged 1 windows of terminated process 40"));

    tracker->stopTracking();
    EXPECT_EQ(observation->liveObserverCount(), 0u);
}

TEST_F(RecencyOnDesktopTest, TheSwitchersOwnActivationLeadsBeforeAndAfterItsNotification) {
    tracker->startTracking();
    click(3);
    click(1);
    std::vector<SwitchableWindow> windows = tracker->orderedByRecency(enumerate());
    ASSERT_THAT(identifiers(windows), ElementsAre(1, 3, 2, 6, 4, 5));

    // The switcher brings the previous window forward and reports it at once.
    session.runLoop->advance(1);
    session.desktop->focusWindow(3);
    // The loop has not run since focusWindow, so the notification is still pending and this call
    // has to move the window by itself. The assertion above established that windows[1] is window
    // 3.
    tracker->recordImmediateFocus(windows[1]);
    EXPECT_THAT(identifiers(tracker->orderedByRecency(enumerate())), ElementsAre(3, 1, 2, 6, 4, 5));

    session.runLoop->runUntilIdle(); // the notification that follows only refreshes the time
    EXPECT_THAT(identifiers(tracker->orderedByRecency(enumerate())), ElementsAre(3, 1, 2, 6, 4, 5));
}

} // namespace
} // namespace wendlo::testing
