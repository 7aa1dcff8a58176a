/*
 * Drives the application delegate through launch, permission changes, activation, reopening and
 * termination on a simulated platform. Time moves only when a test advances the platform's run
 * loop, so retries and delays are counted exactly. Most checks read the recorded log or the state
 * of the simulated desktop, keyboard and application. The tests that draw the switcher ahead build
 * their own platform, because the services have to be altered before the delegate is made from
 * them. In either setup the run loop is installed before the delegate exists and removed after it
 * is gone.
 */
#include "app/WendloApplicationDelegate.h"
#include "app/simulation/SimulatedPlatform.h"
#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"
#include "settings/SettingsNavigation.h"
#include "support/FakeSwitcherServices.h"
#include "support/QtTestApplication.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

// Mail is frontmost and its window is listed first, so a single Alt+Tab selects Notes. Wendlo,
// process 300, owns no window here; a window that the program opens during a test is therefore the
// only one in its own window list.
constexpr const char* twoApplications = R"({
  "applications": [
    {"name": "Wendlo", "processIdentifier": 300, "isWendlo": true, "activationPolicy": "accessory"},
    {"name": "Mail", "processIdentifier": 410},
    {"name": "Notes", "processIdentifier": 420}
  ],
  "windows": [
    {"application": "Mail", "title": "Inbox", "bounds": [100, 100, 800, 600]},
    {"application": "Notes", "title": "Shopping", "bounds": [200, 150, 700, 500]}
  ],
  "frontmost": "Mail"
})";

constexpr const char* pendingLine = "event tap unavailable (permissions pending) — retrying in background";
// Logged by the first attempt at launch as well as by each failed retry, so a count of this line
// is the number of failed attempts.
constexpr const char* creationFailedLine = "event tap creation failed; accessibility trust is likely missing";
constexpr const char* activeAfterRetryLine = "global shortcut interception active after retry";

class WendloApplicationDelegateTest : public ::testing::Test {
protected:
    // The permission has to be settled in the scenario before the platform is built from it, hence
    // a constructor argument and not a call in the test body. The default value lets TEST_F
    // construct the fixture without arguments.
    explicit WendloApplicationDelegateTest(bool accessibilityGranted = true)
        : platform(scenario(accessibilityGranted)) {
        testing::qtTestApplication();
        // Must come before the delegate is made, so that whatever it schedules lands on the
        // simulated loop and waits for the test to advance it.
        installTaskRunLoop(platform.runLoop);
        delegate = WendloApplicationDelegate::make(platform.services);
    }
    ~WendloApplicationDelegateTest() override {
        // The delegate goes first, then the tasks it left queued run while the platform they may
        // refer to is still alive, and only then is the loop uninstalled. Uninstalling earlier
        // would leave those tasks without their loop.
        delegate.reset();
        platform.runLoop->runUntilIdle();
        installTaskRunLoop({});
    }

    // Static because it runs in the initialiser list, before the platform and the delegate exist.
    static Scenario scenario(bool accessibilityGranted) {
        Scenario parsed = *parseScenario(twoApplications, "test.json");
        // The document says nothing about the permission; it is overridden here so that both
        // fixtures share one desktop.
        parsed.accessibilityGranted = accessibilityGranted;
        return parsed;
    }

    // The order of these members matters: the sink is in place before the platform is built, and
    // since destruction runs backwards it is still in place while the delegate and the platform
    // are torn down.
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink logScope{log};
    SimulatedPlatform platform;
    std::shared_ptr<WendloApplicationDelegate> delegate;
};

// Starts the same desktop with the accessibility permission missing, so that the first attempt to
// install the event tap fails.
class LaunchWithoutAccessibilityTest : public WendloApplicationDelegateTest {
protected:
    LaunchWithoutAccessibilityTest() : WendloApplicationDelegateTest(false) {}
};

TEST_F(LaunchWithoutAccessibilityTest, RetriesEveryThreeSecondsUntilThePermissionArrives) {
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(log->count(pendingLine), 1u);
    EXPECT_EQ(log->count(creationFailedLine), 1u);
    EXPECT_TRUE(delegate->isWaitingForInterception());

    // Nine seconds hold three intervals of three seconds: one failure at launch and three retries
    // make the four counted below. The pending line is logged once, not per retry.
    platform.runLoop->advance(9.0);
    EXPECT_EQ(log->count(creationFailedLine), 4u); // one failed attempt per interval, nothing more
    EXPECT_EQ(log->count(pendingLine), 1u);

    platform.desktop->setAccessibilityTrusted(true);
    // The retry due at twelve seconds is the first to find the permission, and it installs the
    // tap.
    platform.runLoop->advance(3.0);
    EXPECT_EQ(log->count(activeAfterRetryLine), 1u);
    EXPECT_FALSE(delegate->isWaitingForInterception());
    EXPECT_TRUE(delegate->globalShortcutInterceptor()->eventTap());

    // Ten more intervals pass; the unchanged count shows that no further attempt fails once the
    // tap is in place.
    platform.runLoop->advance(30.0);
    EXPECT_EQ(log->count(creationFailedLine), 4u);
}

TEST_F(LaunchWithoutAccessibilityTest, BecomingActiveRetriesAtOnce) {
    delegate->applicationDidFinishLaunching();
    platform.desktop->setAccessibilityTrusted(true);
    // The run loop is not advanced between the grant and this call, so the success can only come
    // from the activation itself and not from the timer.
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(log->count(activeAfterRetryLine), 1u);
    EXPECT_FALSE(delegate->isWaitingForInterception());
}

TEST_F(LaunchWithoutAccessibilityTest, TheWelcomeWindowOpensAtLaunchAndFollowsAGrantWithinHalfASecond) {
    delegate->applicationDidFinishLaunching();
    const auto& controller = delegate->permissionOnboardingWindowController();
    ASSERT_TRUE(controller->isShowing());
    EXPECT_EQ(log->texts(LogCategory::lifecycle).back(), "launch complete");
    EXPECT_EQ(platform.application->activationPolicy(), ActivationPolicy::regular);
    // Launch makes the program an accessory first; the welcome window then turns it into a regular
    // application for as long as it is open.
    EXPECT_EQ(platform.application->activationPolicyChanges(),
              (std::vector<ActivationPolicy>{ActivationPolicy::accessory, ActivationPolicy::regular}));

    // The grant arrives at 1.3 s, off the half-second marks, and has to be shown by 1.8 s. The
    // shortcut's own retry is not due before 3 s, so the window learns of the grant by itself; the
    // advance to 4.8 s below takes in that retry.
    platform.runLoop->advance(1.3);
    platform.desktop->setAccessibilityTrusted(true);
    platform.runLoop->advance(0.5);
    EXPECT_EQ(controller->view()->statusControlText(PermissionCapability::accessibility), "Granted");
    EXPECT_EQ(log->count("permission status changed: accessibility -> granted"), 1u);
    platform.runLoop->advance(3.0);
    EXPECT_FALSE(delegate->isWaitingForInterception()); // and the shortcut follows at its next retry

    controller->closeWindow();
    // The return to an accessory is checked once the loop is idle, so that work queued by the
    // closing has run.
    platform.runLoop->runUntilIdle();
    EXPECT_EQ(platform.application->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(platform.services.applicationWindows->windows().empty());
}

TEST_F(WendloApplicationDelegateTest, ARevocationNoticedAtActivationTearsDownAndPresentsTheWelcomeWindow) {
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->permissionOnboardingWindowController()->isShowing());
    EXPECT_EQ(log->count("permission onboarding skipped — required permissions already granted"), 1u);

    platform.desktop->setAccessibilityTrusted(false);
    // Posted through the notification centre instead of calling the delegate's method, so the test
    // also covers the subscription that leads there.
    platform.defaultCenter->post(Notification{std::string(ApplicationNotification::didBecomeActive), {}});
    platform.runLoop->runUntilIdle();
    EXPECT_EQ(log->count("accessibility revoked while running — tearing down interception"), 1u);
    EXPECT_TRUE(delegate->isWaitingForInterception());
    EXPECT_TRUE(delegate->permissionOnboardingWindowController()->isShowing());

    // The menu's read afterwards finds the change already handled.
    delegate->permissionStatusCoordinator()->status(PermissionCapability::accessibility);
    platform.runLoop->runUntilIdle();
    EXPECT_EQ(log->count("accessibility revoked while running — tearing down interception"), 1u);
}

TEST_F(WendloApplicationDelegateTest, ARevocationFirstSeenByTheMenusReadStillTearsDown) {
    delegate->applicationDidFinishLaunching();
    platform.desktop->setAccessibilityTrusted(false);
    EXPECT_EQ(delegate->permissionStatusCoordinator()->status(PermissionCapability::accessibility),
              PermissionGrantStatus::notGranted);
    // The read answers the new status at once but leaves the teardown to the run loop. A caller
    // such as the menu therefore doesn't have the interception and windows change underneath it in
    // the middle of its read.
    EXPECT_FALSE(delegate->isWaitingForInterception()); // not from inside the read
    platform.runLoop->runUntilIdle();
    EXPECT_TRUE(delegate->isWaitingForInterception());
    EXPECT_TRUE(delegate->permissionOnboardingWindowController()->isShowing());
}

TEST_F(WendloApplicationDelegateTest, ReopeningWithoutVisibleWindowsOpensTheGeneralPane) {
    delegate->applicationDidFinishLaunching();
    std::vector<std::string> panes;
    // The observer captures a local vector by reference, which is why it is removed before the
    // test ends.
    const auto observation = platform.defaultCenter->addObserver(
        openSettingsPaneNotification, [&](const Notification& notification) {
            panes.push_back(*notification.userInfoValue<std::string>(settingsPaneUserInfoKey));
        });
    // With a window already visible nothing is requested. Without one, the pane is announced first
    // and the action to show the window is sent as well. The answer is false in both cases.
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(panes.empty());
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(panes, std::vector<std::string>{"general"});
    EXPECT_EQ(platform.application->calls().back().action, "showSettingsWindow:");
    platform.defaultCenter->removeObserver(observation);
}

TEST_F(WendloApplicationDelegateTest, LaunchStartsTrackingAndInterceptionInOrder) {
    delegate->applicationDidFinishLaunching();
    const std::vector<std::string> lifecycle = log->texts(LogCategory::lifecycle);
    // The whole list is compared, so an extra lifecycle message or a changed order fails too:
    // interception has to be active before the launch is called complete.
    EXPECT_EQ(lifecycle,
              (std::vector<std::string>{"applicationDidFinishLaunching — starting engine",
                                        "global shortcut interception active", "launch complete"}));
    EXPECT_FALSE(delegate->isWaitingForInterception());
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(WendloApplicationDelegateTest, TheActivationSweepReEnablesADisabledTapAndResetsTheInteraction) {
    delegate->applicationDidFinishLaunching();
    // Dereferencing needs an installed tap, which the launch provides because this fixture grants
    // the permission.
    const EventTapHandle tap = *delegate->globalShortcutInterceptor()->eventTap();

    // Emptied so that the check below sees only what the activation itself logs.
    log->clear();
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(log->records().empty()); // installed and enabled: nothing to do

    // Switches the tap off behind the delegate's back. The same handle is asked again afterwards,
    // which shows that the existing tap was enabled again and not replaced by a new one.
    platform.eventSystem->enableTap(tap, false);
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(platform.eventSystem->isTapEnabled(tap));
    EXPECT_TRUE(log->contains(LogCategory::shortcutInterception, LogLevel::info,
                              "interaction state reset (tap found disabled on activation sweep)"));
}

// Option and Tab open the switcher with Notes selected. Letting go of Option would normally
// activate that window, so the keys are released only after the revocation: by then the session
// must be gone and the release must choose nothing.
TEST_F(WendloApplicationDelegateTest, RevocationDuringASessionClosesTheOverlayActivatingNothing) {
    delegate->applicationDidFinishLaunching();
    platform.keyboard->press(VirtualKeyCode::option);
    platform.keyboard->press(VirtualKeyCode::tab);
    ASSERT_TRUE(delegate->overlayCoordinator()->isPresented());

    platform.desktop->setAccessibilityTrusted(false);
    // Called directly, without waiting for a status read or an activation to notice the change.
    delegate->handleAccessibilityRevocation();
    platform.keyboard->release(VirtualKeyCode::tab);
    platform.keyboard->release(VirtualKeyCode::option);

    EXPECT_FALSE(delegate->overlayCoordinator()->isPresented());
    // The selected card (Notes) is not activated; the welcome window brings Wendlo itself forward.
    EXPECT_EQ(platform.desktop->frontmostProcessIdentifier(), 300);
    EXPECT_TRUE(delegate->permissionOnboardingWindowController()->isShowing());
    EXPECT_TRUE(log->contains(LogCategory::lifecycle, LogLevel::error,
                              "accessibility revoked while running — tearing down interception"));
    EXPECT_TRUE(delegate->isWaitingForInterception());
}

// On a platform that draws the switcher ahead: at launch, after each gesture and after each change
// of the windows, once the desktop has settled.
TEST(WendloApplicationDelegateDrawingAhead, TheNextSwitcherIsDrawnAheadAtLaunchAfterAGestureAndAfterAChange) {
    testing::qtTestApplication();
    SimulatedPlatform platform(*parseScenario(twoApplications, "test.json"));
    installTaskRunLoop(platform.runLoop);
    // The changes below are made to a copy, and the delegate is made from that copy.
    PlatformServices services = platform.services;
    auto panel = std::make_shared<SimulatedSwitcherOverlayPanel>();
    // The factory hands out the one panel held by the test, so every drawing can be counted in
    // that panel's list of calls.
    services.overlayPanelFactory = [panel](std::shared_ptr<const SwitcherOverlayViewModel>) { return panel; };
    services.drawsSwitcherAhead = true;
    std::function<void()> windowsChanged;
    // Keeps the delegate's callback for the test to fire by hand later. Nothing real is observed,
    // so the subscription returned holds only a placeholder object.
    services.observeSwitcherWindowChanges = [&](std::function<void()> changed) {
        windowsChanged = std::move(changed);
        return Subscription(std::make_shared<int>());
    };
    auto delegate = WendloApplicationDelegate::make(services);
    // Counts afresh at each use, since the panel's list keeps growing. The numbers expected below
    // are running totals and not the drawings of a single step.
    const auto drawnAhead = [&] {
        return std::count(panel->calls().begin(), panel->calls().end(), "drawContentAhead");
    };

    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(drawnAhead(), 1) << "at launch (no previews to wait for)";
    EXPECT_FALSE(delegate->overlayCoordinator()->isPresented());
    ASSERT_EQ(delegate->overlayCoordinator()->viewModel().windows().size(), 2u);
    // The second card is the one that a single Alt+Tab activates, so it is remembered here to be
    // found in first place after the gesture.
    const WindowIdentifier previous =
        delegate->overlayCoordinator()->viewModel().windows()[1].windowIdentifier;

    platform.keyboard->press(VirtualKeyCode::option);
    platform.keyboard->press(VirtualKeyCode::tab);
    platform.keyboard->release(VirtualKeyCode::tab);
    platform.keyboard->release(VirtualKeyCode::option);
    // Long enough for the drawing made at once after the gesture, but short of the later one that
    // waits for the desktop to settle: the total goes from 1 to 2 and not to 3.
    platform.runLoop->advance(0.05);
    EXPECT_EQ(drawnAhead(), 2) << "right after the gesture";
    // A copy, because the second gesture goes on to change the view model it is compared with.
    const std::vector<SwitchableWindow> drawn = delegate->overlayCoordinator()->viewModel().windows();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].windowIdentifier, previous) << "the window the gesture activated is first";

    // A second Alt+Tab 50 ms after the first shows the panel drawn ahead, in the order after the
    // first gesture: the window it left is first again.
    platform.keyboard->press(VirtualKeyCode::option);
    platform.keyboard->press(VirtualKeyCode::tab);
    ASSERT_TRUE(delegate->overlayCoordinator()->isPresented());
    const std::vector<SwitchableWindow>& presented = delegate->overlayCoordinator()->viewModel().windows();
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0].windowIdentifier, drawn[0].windowIdentifier);
    EXPECT_EQ(presented[1].windowIdentifier, drawn[1].windowIdentifier);
    EXPECT_EQ(drawnAhead(), 2) << "the press only shows what was drawn";
    platform.keyboard->release(VirtualKeyCode::tab);
    platform.keyboard->release(VirtualKeyCode::option);
    // Half as long again as the settling delay, so the delayed drawing has surely come due. The
    // second gesture adds one drawing at once and one after settling, 2 + 2 = 4; the first
    // gesture's delayed drawing adds none of its own.
    platform.runLoop->advance(SwitcherRehearsal::settleDelay * 1.5);
    EXPECT_EQ(drawnAhead(), 4) << "at once and once settled after the second gesture";

    ASSERT_TRUE(windowsChanged);
    // One report of a change leads to one drawing after the delay, which takes the total from 4 to
    // 5.
    windowsChanged();
    platform.runLoop->advance(SwitcherRehearsal::settleDelay * 1.5);
    EXPECT_EQ(drawnAhead(), 5) << "after a change of the windows";

    delegate->applicationWillTerminate();
    delegate.reset();
    // Same order as in the fixture: delegate, leftover tasks, loop.
    platform.runLoop->runUntilIdle();
    installTaskRunLoop({});
}

// With previews, the first switcher is drawn ahead only once every window's preview is in, so that
// the first press finds them drawn.
TEST(WendloApplicationDelegateDrawingAhead, AtLaunchWithPreviewsTheFirstSwitcherWaitsForThem) {
    testing::qtTestApplication();
    SimulatedPlatform platform(*parseScenario(twoApplications, "test.json"));
    // Granted before the delegate is made, so that the launch already finds previews possible.
    // Without this the switcher would be drawn at launch, as in the test above.
    platform.desktop->setScreenRecordingGranted(true);
    installTaskRunLoop(platform.runLoop);
    PlatformServices services = platform.services;
    auto panel = std::make_shared<SimulatedSwitcherOverlayPanel>();
    services.overlayPanelFactory = [panel](std::shared_ptr<const SwitcherOverlayViewModel>) { return panel; };
    services.drawsSwitcherAhead = true;
    auto delegate = WendloApplicationDelegate::make(services);
    const auto drawnAhead = [&] {
        return std::count(panel->calls().begin(), panel->calls().end(), "drawContentAhead");
    };

    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(drawnAhead(), 0) << "the previews are still being captured";
    // Lets the captures finish. A single drawing follows for both windows and not one for each
    // preview, and by then both thumbnails are in the view model.
    platform.runLoop->advance(0.1);
    EXPECT_EQ(drawnAhead(), 1);
    EXPECT_EQ(delegate->overlayCoordinator()->viewModel().thumbnailsByWindowIdentifier().size(), 2u);

    delegate->applicationWillTerminate();
    delegate.reset();
    platform.runLoop->runUntilIdle();
    installTaskRunLoop({});
}

// The interceptor is still there to be asked after termination; it is the tap inside it that has
// to be gone.
TEST_F(WendloApplicationDelegateTest, TerminationRemovesTheTapAndStopsTracking) {
    delegate->applicationDidFinishLaunching();
    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->globalShortcutInterceptor()->eventTap());
    const std::vector<std::string> lifecycle = log->texts(LogCategory::lifecycle);
    EXPECT_EQ(lifecycle.back(), "applicationWillTerminate — tearing down");
    EXPECT_TRUE(log->contains(LogCategory::recencyTracking, LogLevel::debug,
                              "Stopped most-recently-used window tracking"));
}

} // namespace
} // namespace wendlo

#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"
#include "settings/SettingsNavigation.h"
#include "settings/window/SettingsWindow.h"
#include "support/QtTestApplication.h"

#include <QTest>

namespace wendlo {
namespace {

// The delegate is never launched here: being made is enough for it to answer the request to show
// the settings.
TEST_F(WendloApplicationDelegateTest, TheApplicationAnswersShowSettingsWindowByOpeningItOnTheChosenPane) {
    testing::qtTestApplication();
    openSettingsWindow(SettingsPane::about, *platform.defaultCenter, *platform.application);
    const auto& controller = delegate->settingsWindowController();
    ASSERT_TRUE(controller->isWindowVisible());
    EXPECT_EQ(controller->windowTitle(), "Wendlo Settings — About");
    EXPECT_FALSE(log->contains(LogCategory::preferences, LogLevel::error,
                               "showSettingsWindow: action was not handled"));
    EXPECT_EQ(platform.application->calls().back(),
              (SimulatedSharedApplication::Call{SimulatedSharedApplication::Call::Kind::sendAction,
                                                "showSettingsWindow:", true}));

    // The window's switches reach the store the rest of the engine reads.
    openSettingsWindow(SettingsPane::general, *platform.defaultCenter, *platform.application);
    // The switch is found by its visible text, so renaming it in the window needs the same change
    // here. It is clicked as a person would, which takes the change through the widget into the
    // store.
    for (SwitchToggle* toggle : controller->window()->generalPane()->findChildren<SwitchToggle*>()) {
        if (toggle->text() == "Show menu bar icon") {
            QTest::mouseClick(toggle, Qt::LeftButton);
        }
    }
    EXPECT_FALSE(delegate->preferencesStore()->preferences().menuBarIconVisible);
    EXPECT_EQ(controller->windowTitle(), "Wendlo Settings — General");

    // The program's window list knows the window by its current title, until it closes.
    ASSERT_EQ(platform.services.applicationWindows->windows().size(), 1u);
    EXPECT_EQ(platform.services.applicationWindows->windows().front().title, "Wendlo Settings — General");
    controller->closeWindow();
    EXPECT_TRUE(platform.services.applicationWindows->windows().empty());
}

} // namespace
} // namespace wendlo
