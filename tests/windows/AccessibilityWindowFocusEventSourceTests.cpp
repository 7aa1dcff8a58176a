/*
 * Drives a window focus event source against a simulated desktop and checks which events reach its
 * observer, which applications stay attached and what is logged. Desktop changes are queued on a
 * simulated run loop, so a test changes the desktop, runs the loop and then reads the recorded
 * events. The shared fixture starts with two ordinary applications and three windows, and its
 * clock moves only under the simulation, which makes timeouts and retry delays exact.
 * Parameterised faults cover failing attachments, a derived fixture covers retries after a launch,
 * and a hand-written observation double calls the notification callback directly.
 */
#include "platform/simulated/SimulatedAccessibilityObservation.h"
#include "support/SimulatedSession.h"
#include "windows/AccessibilityWindowFocusEventSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace wendlo::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

std::string kindName(WindowFocusEvent::Kind kind) {
    switch (kind) {
    case WindowFocusEvent::Kind::focusedWindowChanged:
        return "focusedWindowChanged";
    case WindowFocusEvent::Kind::applicationActivated:
        return "applicationActivated";
    case WindowFocusEvent::Kind::windowCreated:
        return "windowCreated";
    case WindowFocusEvent::Kind::windowDestroyed:
        return "windowDestroyed";
    case WindowFocusEvent::Kind::windowMinimized:
        return "windowMinimized";
    case WindowFocusEvent::Kind::windowDeminimized:
        return "windowDeminimized";
    case WindowFocusEvent::Kind::processTerminated:
        return "processTerminated";
    }
    // Reached only for a value outside the enumerators. It stands after the switch rather than in
    // a default label, so a compiler that checks switches can still point out an enumerator
    // without a case.
    return "?";
}

// Records each event as "kind process" or "kind process #element".
class RecordingFocusEventObserver final : public WindowFocusEventObserving {
public:
    std::vector<std::string> events;
    std::vector<WindowFocusEvent> rawEvents;
    std::function<void(const WindowFocusEvent&)> onEvent;

    void handleWindowFocusEvent(const WindowFocusEvent& event) override {
        // The hook runs before the event is recorded, so a test can look at the state of the
        // source at the very moment of delivery.
        if (onEvent) {
            onEvent(event);
        }
        std::string text = kindName(event.kind) + " " + std::to_string(event.processIdentifier);
        if (event.element) {
            text +=
                " #" + std::to_string(
                           SimulatedAccessibility::keyOf(event.element->underlyingElement())->elementNumber);
        }
        events.push_back(text);
        rawEvents.push_back(event);
    }
};

SimulatedApplication makeApplication(ProcessIdentifier process, std::string name,
                                     ActivationPolicy policy = ActivationPolicy::regular) {
    SimulatedApplication application;
    application.processIdentifier = process;
    application.localizedName = std::move(name);
    application.activationPolicy = policy;
    return application;
}

SimulatedWindow makeDesktopWindow(WindowIdentifier identifier, ProcessIdentifier process, std::string title) {
    SimulatedWindow window;
    window.windowIdentifier = identifier;
    window.owningProcessIdentifier = process;
    window.title = std::move(title);
    window.bounds = Rect::make(0, 0, 800, 600);
    // The element number follows from the identifier, so window 2 shows up as "#1002" in the
    // recorded events. Keep the offset in step with those expected strings.
    window.elementNumber = 1000 + identifier;
    return window;
}

class AccessibilityWindowFocusEventSourceTest : public ::testing::Test {
protected:
    static constexpr ProcessIdentifier mail = 10;
    static constexpr ProcessIdentifier notes = 20;

    // Members are initialised in the order of their declaration: the observation needs the
    // session's desktop, and the source needs both. Moving one of them up would hand an
    // unconstructed object to the next.
    SimulatedSession session;
    std::shared_ptr<SimulatedAccessibilityObservation> observation =
        std::make_shared<SimulatedAccessibilityObservation>(session.desktop);
    std::shared_ptr<AccessibilityWindowFocusEventSource> source = AccessibilityWindowFocusEventSource::make(
        session.accessibility, observation, session.workspace, session.runLoop);
    std::shared_ptr<RecordingFocusEventObserver> observer = std::make_shared<RecordingFocusEventObserver>();

    // The observer is set but observation is not started, so each test chooses the state of the
    // desktop at the start. Mail's window 1 ends up focused, which makes focusing window 2 a
    // change of application as well as of window. The final run drains what the set-up queued.
    AccessibilityWindowFocusEventSourceTest() {
        source->setObserver(observer);
        session.desktop->addApplication(makeApplication(mail, "Mail"));
        session.desktop->addApplication(makeApplication(notes, "Notes"));
        session.desktop->addWindow(makeDesktopWindow(1, mail, "Inbox"));
        session.desktop->addWindow(makeDesktopWindow(2, notes, "Shopping"));
        session.desktop->addWindow(makeDesktopWindow(3, notes, "Ideas"), WindowPlacement::behindAll);
        session.desktop->focusWindow(1);
        run();
    }

    void run() { session.runLoop->runUntilIdle(); }
    // The loop runs before the records are cleared; otherwise events queued by the start would
    // turn up later among those a test expects.
    void startAndForgetTheStart() {
        source->startObserving();
        run();
        observer->events.clear();
        observer->rawEvents.clear();
        session.log->clear();
    }
    std::vector<std::string> logTexts() const { return session.log->texts(LogCategory::recencyTracking); }
    std::size_t workspaceRegistrations() const {
        return session.workspace->simulatedNotificationCenter().observerCount();
    }
};

TEST_F(AccessibilityWindowFocusEventSourceTest, StartAndStopAreIdempotent) {
    // The accessory application is there to be passed over: the counts below stay at two
    // applications, Mail and Notes.
    session.desktop->addApplication(makeApplication(30, "Helper", ActivationPolicy::accessory));
    source->startObserving();
    source->startObserving();

    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), ElementsAre(mail, notes));
    EXPECT_EQ(observation->liveObserverCount(), 2u);
    // Six subscriptions for one application, although observation was started twice; a second
    // round of subscribing would show here or in the number of live observers.
    EXPECT_EQ(observation->subscriptionCount(mail), 6u);
    EXPECT_EQ(workspaceRegistrations(), 3u);
    EXPECT_THAT(logTexts(),
                ElementsAre("Started window focus observation; attached Accessibility observers to 2 "
                            "applications"));

    source->stopObserving();
    source->stopObserving();

    EXPECT_FALSE(source->isObserving());
    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), IsEmpty());
    EXPECT_EQ(observation->liveObserverCount(), 0u);
    EXPECT_EQ(workspaceRegistrations(), 0u);
    EXPECT_EQ(session.log->count("Stopped window focus observation"), 1u);

    // A real focus change after the stop shows that nothing is still listening, beyond what the
    // counters above say.
    session.desktop->focusWindow(2);
    run();
    EXPECT_THAT(observer->events, IsEmpty());
}

TEST_F(AccessibilityWindowFocusEventSourceTest, EachDesktopChangeBecomesItsEvent) {
    startAndForgetTheStart();

    // The activation is reported twice, once by the workspace and once through the application's
    // Accessibility observer. Consumers therefore have to bear a repeated activation of the same
    // process.
    session.desktop->focusWindow(2);
    run();
    EXPECT_THAT(observer->events, ElementsAre("applicationActivated 20", "applicationActivated 20",
                                              "focusedWindowChanged 20 #1002"));

    observer->events.clear();
    observer->rawEvents.clear();
    // Window 4 takes the focus when it opens. Minimising or closing it hands the focus back to
    // window 2, and deminimising takes it again, so each of the four steps yields its own event
    // followed by a focus change.
    session.desktop->openWindow(makeDesktopWindow(4, notes, "New"));
    session.desktop->minimizeWindow(4);
    session.desktop->deminimizeWindow(4);
    session.desktop->closeWindow(4);
    run();
    EXPECT_THAT(observer->events, ElementsAre("windowCreated 20 #1004", "focusedWindowChanged 20 #1004",
                                              "windowMinimized 20 #1004", "focusedWindowChanged 20 #1002",
                                              "windowDeminimized 20 #1004", "focusedWindowChanged 20 #1004",
                                              "windowDestroyed 20 #1004", "focusedWindowChanged 20 #1002"));
    // The records were cleared after the activations, which carry no element, so each event left
    // here must have one. The element must also carry the short messaging timeout, since whoever
    // receives it may go on to query the application.
    for (const WindowFocusEvent& event : observer->rawEvents) {
        ASSERT_TRUE(event.element);
        EXPECT_EQ(event.element->underlyingElement().messagingTimeout(), accessibilityMessagingTimeout);
    }

    observer->events.clear();
    // Notes still has windows open at this point, yet its end is told as one process event, with
    // no windowDestroyed for each window.
    session.desktop->terminateApplication(notes);
    run();
    EXPECT_THAT(observer->events, ElementsAre("processTerminated 20"));
}

TEST_F(AccessibilityWindowFocusEventSourceTest,
       AccessoryAndProhibitedApplicationsAreReportedButNeverAttached) {
    session.desktop->addApplication(makeApplication(30, "Helper", ActivationPolicy::accessory));
    session.desktop->addApplication(makeApplication(40, "Daemon", ActivationPolicy::prohibited));
    startAndForgetTheStart();

    session.desktop->activateApplication(30);
    session.desktop->launchApplication(makeApplication(50, "Agent", ActivationPolicy::accessory),
                                       LaunchActivation::staysInBackground);
    run();
    // Ten seconds outlast the retries made after a launch, which come two seconds apart. Had the
    // background agent been queued for attachment, an attached process or a log line would show
    // it.
    session.runLoop->advance(10);
    session.desktop->terminateApplication(30);
    session.desktop->terminateApplication(40);
    run();

    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), ElementsAre(mail, notes));
    EXPECT_THAT(observer->events,
                ElementsAre("applicationActivated 30", "processTerminated 30", "processTerminated 40"));
    EXPECT_THAT(logTexts(), IsEmpty());
}

TEST_F(AccessibilityWindowFocusEventSourceTest,
       AnApplicationAcceptingSomeNotificationsIsAttachedAndItsRefusalsLogged) {
    // Two of the six subscriptions are refused, which leaves four. A partial refusal still counts
    // as attached, and no fallback line is logged.
    session.desktop->application(mail)->refusedAccessibilityNotifications = {"AXWindowCreated",
                                                                             "AXWindowMiniaturized"};
    source->startObserving();

    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), ElementsAre(mail, notes));
    EXPECT_EQ(observation->subscriptionCount(mail), 4u);
    EXPECT_THAT(
        logTexts(),
        ElementsAre("AXObserverAddNotification(AXWindowCreated) failed for process 10 (AXError -25207)",
                    "AXObserverAddNotification(AXWindowMiniaturized) failed for process 10 (AXError "
                    "-25207)",
                    "Started window focus observation; attached Accessibility observers to 2 "
                    "applications"));
}

// One way for the attachment to Mail, process 10, to fail: how to bring it about on the desktop,
// and the log lines expected for that process alone.
struct AttachmentFault {
    const char* name;
    std::function<void(SimulatedDesktop&)> inject;
    std::vector<std::string> expectedLog;
};

// Builds one refusal line for each observed notification, in the order of the source's own list,
// and then the line about the fallback. Reading that list keeps the expectation right when a
// notification is added, but its order becomes part of what is checked.
std::vector<std::string> everyNotificationRefused(const char* error) {
    std::vector<std::string> lines;
    for (const std::string_view name : AccessibilityWindowFocusEventSource::observedNotifications) {
        lines.push_back("AXObserverAddNotification(" + std::string(name) +
                        ") failed for process 10 (AXError " + error + ")");
    }
    lines.push_back(
        "Process 10 accepted no Accessibility notifications; using application-activation fallback");
    return lines;
}

class AttachmentFaultTest : public AccessibilityWindowFocusEventSourceTest,
                            public ::testing::WithParamInterface<AttachmentFault> {};

// Without a working observer the application still counts through its activations, and each later
// activation tries the attachment again.
TEST_P(AttachmentFaultTest, FallsBackToActivationsAndRetriesOnTheNextActivation) {
    // Copies taken before the fault is injected; they are what brings the applications back to
    // health further down.
    const std::vector<SimulatedApplication> healthy = session.desktop->applications();
    const bool trusted = session.desktop->isAccessibilityTrusted();
    GetParam().inject(*session.desktop);
    // Moves the focus away from Mail, so that focusing window 1 later is a real activation of Mail
    // and not a repeat.
    session.desktop->focusWindow(2);
    run();
    session.log->clear();
    source->startObserving();

    // An observer that was created but got no subscription does not count as attached either; that
    // is how three of the four faults end.
    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), Not(Contains(mail)));
    std::vector<std::string> log = logTexts();
    // A fault may strike Notes too, as the withdrawn trust does, and the count in the "Started"
    // line depends on the fault. Both are taken out so that the comparison is about process 10
    // alone.
    std::erase_if(log, [](const std::string& line) {
        return line.find("process 20") != std::string::npos || line.starts_with("Process 20") ||
               line.starts_with("Started");
    });
    EXPECT_EQ(log, GetParam().expectedLog);

    observer->events.clear();
    session.desktop->focusWindow(1);
    run();
    EXPECT_THAT(observer->events, Contains("applicationActivated 10"));

    for (const SimulatedApplication& application : healthy) {
        session.desktop->addApplication(application);
    }
    session.desktop->setAccessibilityTrusted(trusted);
    // Mail is already in front from the step before, so the focus has to leave it and come back to
    // produce the new activation that triggers another attempt.
    session.desktop->focusWindow(2);
    session.desktop->focusWindow(1);
    run();
    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), Contains(mail));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AttachmentFaultTest,
    ::testing::Values(
        AttachmentFault{
            "ObserverRefused",
            [](SimulatedDesktop& desktop) { desktop.application(10)->acceptsAccessibilityObservers = false; },
            {"AXObserverCreate failed for process 10 (AXError -25204); using application-activation "
             "fallback"}},
        AttachmentFault{"EveryNotificationRefused",
                        [](SimulatedDesktop& desktop) {
                            // Refuses by walking the source's own list, so the fault stays total
                            // if the list grows; one accepted notification would be enough to
                            // attach the application.
                            for (const std::string_view name :
                                 AccessibilityWindowFocusEventSource::observedNotifications) {
                                desktop.application(10)->refusedAccessibilityNotifications.insert(
                                    std::string(name));
                            }
                        },
                        everyNotificationRefused("-25207")},
        AttachmentFault{
            "ApplicationNotAnswering",
            [](SimulatedDesktop& desktop) { desktop.application(10)->respondsToAccessibility = false; },
            everyNotificationRefused("-25204")},
        AttachmentFault{"NoAccessibilityTrust",
                        [](SimulatedDesktop& desktop) { desktop.setAccessibilityTrusted(false); },
                        everyNotificationRefused("-25211")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessibilityWindowFocusEventSourceTest,
       AnUnansweringApplicationCostsOnlyTheShortTimeoutPerSubscription) {
    session.desktop->application(mail)->respondsToAccessibility = false;
    const Date before = session.runLoop->now();
    source->startObserving();
    // Each of the six subscriptions waits for one timeout and no more, while Notes answers and
    // adds nothing. The wait passes on the simulated clock, which is why it can be compared
    // exactly.
    EXPECT_DOUBLE_EQ(session.runLoop->now().secondsSince(before), 6 * accessibilityMessagingTimeout);
}

// Adds an application that is launched while observation is already running. The two log lines are
// the only trace a failed attempt leaves, so the tests count them.
class LaunchRetryTest : public AccessibilityWindowFocusEventSourceTest {
protected:
    static constexpr ProcessIdentifier editor = 60;
    const std::string failureLine =
        "AXObserverCreate failed for process 60 (AXError -25204); using application-activation fallback";
    const std::string giveUpLine =
        "Giving up Accessibility observer attachment for process 60; using application-activation fallback";

    void launchUnobservableEditor() {
        SimulatedApplication application = makeApplication(editor, "Editor");
        // Refusal is set before the launch so that the very first attempt fails. The application
        // stays in the background because an activation would set off an attempt of its own and
        // upset the count.
        application.acceptsAccessibilityObservers = false;
        session.desktop->launchApplication(application, LaunchActivation::staysInBackground);
        run();
    }
    // Counts failures since the log was last cleared; an attempt that succeeds does not add to it.
    std::size_t attempts() const { return session.log->count(failureLine); }
};

TEST_F(LaunchRetryTest, ALaunchedApplicationIsAttemptedThreeTimesTwoSecondsApartThenGivenUp) {
    startAndForgetTheStart();
    launchUnobservableEditor();
    EXPECT_EQ(attempts(), 1u);

    // With the first attempt at 0 s, nothing happens at 1.9 s, the second comes at 2.0 s and the
    // third at 4.0 s, which also logs that it gives up.
    session.runLoop->advance(1.9);
    EXPECT_EQ(attempts(), 1u);
    session.runLoop->advance(0.1);
    EXPECT_EQ(attempts(), 2u);
    session.runLoop->advance(2.0);
    EXPECT_EQ(attempts(), 3u);
    EXPECT_EQ(session.log->count(giveUpLine), 1u);

    // A minute without another attempt, and no valid timer left on the loop: giving up must also
    // end the timer, or it would go on waking the program for nothing.
    session.runLoop->advance(60);
    EXPECT_EQ(attempts(), 3u);
    EXPECT_EQ(session.runLoop->validTimerCount(), 0u);
    EXPECT_THAT(observer->events, IsEmpty()) << "a launch alone tells the observer nothing";
}

TEST_F(LaunchRetryTest, ARetryAttachesOnceTheApplicationAcceptsObservers) {
    startAndForgetTheStart();
    launchUnobservableEditor();
    session.desktop->application(editor)->acceptsAccessibilityObservers = true;
    session.runLoop->advance(2.0);

    EXPECT_THAT(source->attachedProcessIdentifiersForTesting(), Contains(editor));
    // Runs past the times of the remaining attempts. The count stays at one because the attachment
    // has succeeded and the retries have ended with it.
    session.runLoop->advance(10);
    EXPECT_EQ(attempts(), 1u);
    EXPECT_EQ(session.log->count(giveUpLine), 0u);
}

TEST_F(LaunchRetryTest, APendingRetryDoesNothingOnceTheApplicationQuitsOrObservationStops) {
    startAndForgetTheStart();
    launchUnobservableEditor();
    session.desktop->terminateApplication(editor);
    run();
    // The retry was due after two seconds. It must neither try a process that has quit nor log
    // that it gave up on it.
    session.runLoop->advance(10);
    EXPECT_EQ(attempts(), 1u);
    EXPECT_EQ(session.log->count(giveUpLine), 0u);

    // Clearing the log sets the count back to zero, so the second half measures its own launch,
    // this time with the stop coming before the retry is due.
    session.log->clear();
    launchUnobservableEditor();
    source->stopObserving();
    session.runLoop->advance(10);
    EXPECT_EQ(attempts(), 1u);
    EXPECT_EQ(session.log->count(giveUpLine), 0u);
}

TEST_F(AccessibilityWindowFocusEventSourceTest,
       ANotificationWhoseElementHidesItsProcessGoesToTheObserversProcess) {
    // The element cannot name its process, so the event's process has to come from the observer
    // that delivered the notification.
    session.desktop->application(notes)->elementsReportTheirProcess = false;
    startAndForgetTheStart();

    session.desktop->focusWindow(2);
    run();
    EXPECT_THAT(observer->events, Contains("focusedWindowChanged 20 #1002"));
}

TEST_F(AccessibilityWindowFocusEventSourceTest, ATerminatedApplicationIsDetachedBeforeTheObserverHearsOfIt) {
    startAndForgetTheStart();
    std::vector<ProcessIdentifier> attachedWhenTold;
    // Asks the source from inside the delivery. Looking only after the run would pass even if the
    // process were detached after the observer had been told.
    observer->onEvent = [&](const WindowFocusEvent& event) {
        if (event.kind == WindowFocusEvent::Kind::processTerminated) {
            attachedWhenTold = source->attachedProcessIdentifiersForTesting();
        }
    };
    session.desktop->terminateApplication(mail);
    run();

    EXPECT_THAT(attachedWhenTold, ElementsAre(notes));
    EXPECT_EQ(observation->liveObserverCount(), 1u);
}

TEST_F(AccessibilityWindowFocusEventSourceTest, NothingIsDeliveredWhileTheObserverIsAbsentOrGone) {
    startAndForgetTheStart();
    source->setObserver({});
    session.desktop->focusWindow(2);
    run();

    auto replacement = std::make_shared<RecordingFocusEventObserver>();
    source->setObserver(replacement);
    // This drops the last strong reference. The source keeps its observer weakly, so the change of
    // focus that follows finds nobody to tell.
    replacement.reset();
    session.desktop->focusWindow(1);
    run();
    EXPECT_THAT(observer->events, IsEmpty());

    // What happened in the meantime is not replayed; only changes made after the observer is set
    // again are delivered.
    source->setObserver(observer);
    session.desktop->focusWindow(2);
    run();
    EXPECT_THAT(observer->events, Contains("focusedWindowChanged 20 #1002"));
}

TEST_F(AccessibilityWindowFocusEventSourceTest, AccessibilityNotificationsWaitWhileTheLoopRunsInAnotherMode) {
    startAndForgetTheStart();
    // In this mode the observers' run loop sources are held back, while the workspace's delivery
    // goes on. That is why one activation comes at once, and the second follows with the focus
    // change when the default mode returns.
    session.runLoop->setCurrentMode(RunLoopMode::eventTracking);
    session.desktop->focusWindow(2);
    run();
    EXPECT_THAT(observer->events, ElementsAre("applicationActivated 20"))
        << "the workspace's main-queue delivery";

    session.runLoop->setCurrentMode(RunLoopMode::defaultMode);
    run();
    EXPECT_THAT(observer->events, ElementsAre("applicationActivated 20", "applicationActivated 20",
                                              "focusedWindowChanged 20 #1002"));
}

TEST_F(AccessibilityWindowFocusEventSourceTest, DestroyingTheSourceEndsItsObservation) {
    startAndForgetTheStart();
    session.desktop->focusWindow(2); // queued on the observers, not yet delivered
    source.reset();

    // Checked before the loop runs again: the destructor itself has to release the observers and
    // registrations. The run that follows would otherwise deliver the queued notification to a
    // source that no longer exists.
    EXPECT_EQ(observation->liveObserverCount(), 0u);
    EXPECT_EQ(workspaceRegistrations(), 0u);
    run();
    session.desktop->focusWindow(1);
    run();
    EXPECT_THAT(observer->events, IsEmpty());
}

// Calls the notification callback by hand, as the platform would, to reach what the simulated
// desktop never produces: a null context and an element that cannot be traced to any process.
class CapturingObservation final : public AccessibilityObservation {
public:
    struct Observer final : AccessibilityObserver {
        explicit Observer(ProcessIdentifier process) : process(process) {}
        ProcessIdentifier process;
        std::shared_ptr<RunLoopSource> source = std::make_shared<RunLoopSource>(nullptr);
        ProcessIdentifier processIdentifier() const override { return process; }
        std::shared_ptr<RunLoopSource> runLoopSource() const override { return source; }
    };
    AXObserverCallback callback = nullptr;
    void* context = nullptr;

    // Keeps the callback most recently given and reports success, so the source believes it is
    // attached and schedules no retry.
    AXError createObserver(ProcessIdentifier process, AXObserverCallback given,
                           AXObserver& observer) override {
        callback = given;
        observer = std::make_shared<Observer>(process);
        return AXError::success;
    }
    // Keeps the context of the latest subscription, which the test later passes back just as it
    // came. It is a raw pointer, good only while the source behind it lives.
    AXError addNotification(const AXObserver&, const AXUIElement&, std::string_view, void* given) override {
        context = given;
        return AXError::success;
    }
    AXError removeNotification(const AXObserver&, const AXUIElement&, std::string_view) override {
        return AXError::success;
    }
};

TEST_F(AccessibilityWindowFocusEventSourceTest, NotificationsWithoutContextOrResolvableProcessAreDropped) {
    auto capturing = std::make_shared<CapturingObservation>();
    auto handCalled = AccessibilityWindowFocusEventSource::make(session.accessibility, capturing,
                                                                session.workspace, session.runLoop);
    handCalled->setObserver(observer);
    handCalled->startObserving();
    ASSERT_NE(capturing->callback, nullptr);
    session.desktop->application(mail)->elementsReportTheirProcess = false;
    session.log->clear();

    // This observer was made by the test and not through createObserver, so the source does not
    // know it. The fallback to the observer's process therefore finds nothing, although the object
    // itself names Mail.
    CapturingObservation::Observer stranger(mail);
    const AXUIElement element = SimulatedAccessibility::windowElement(mail, 1001);
    // Four calls, two log lines. A null context leaves no source to log with, and an unknown
    // notification name is ignored silently although its element leads to Notes. Only the two
    // calls in the middle, a known name without a process, are logged as dropped.
    capturing->callback(stranger, element, "AXFocusedWindowChanged", nullptr);
    capturing->callback(stranger, element, "AXFocusedWindowChanged", capturing->context);
    capturing->callback(stranger, AXUIElement(), "AXWindowCreated", capturing->context);
    capturing->callback(stranger, SimulatedAccessibility::windowElement(notes, 1002), "AXSomethingElse",
                        capturing->context);

    EXPECT_THAT(observer->events, IsEmpty());
    EXPECT_THAT(logTexts(),
                ElementsAre("Dropped Accessibility notification AXFocusedWindowChanged: no resolvable "
                            "process identifier",
                            "Dropped Accessibility notification AXWindowCreated: no resolvable process "
                            "identifier"));
}

} // namespace
} // namespace wendlo::testing
