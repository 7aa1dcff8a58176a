/*
 * Runs the permission onboarding window with Qt widgets on top of a simulated desktop. launch sets
 * the permissions, makes the coordinator and the controller, and lets the controller decide
 * whether to show its window. The tests then click, press keys or change permissions, and look at
 * the view, the window list, the log and the activation policy. Time is virtual, so polls happen
 * only when a test advances the run loop. The coordinator and the controller are null until launch
 * has been called.
 */
#include "permissions/window/PermissionOnboardingWindowController.h"
#include "platform/simulated/SimulatedScreenCapture.h"
#include "platform/simulated/SimulatedSharedApplication.h"
#include "support/QtTestApplication.h"
#include "support/SimulatedSession.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using Capability = PermissionCapability;

// Delivered straight to the view, as the window hands it a key its buttons do not take. (QTest's own
// input devices outlive the test program's QApplication and crash its exit.)
void pressKey(QWidget& widget, Qt::Key key) {
    // sendEvent delivers the event before it returns, so the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

class PermissionOnboardingWindowTest : public ::testing::Test {
protected:
    PermissionOnboardingWindowTest() {
        // Qt needs its application object before the first widget is made, and launch may make
        // widgets.
        testing::qtTestApplication();
        SimulatedApplication own;
        own.processIdentifier = session.desktop->currentProcessIdentifier();
        own.localizedName = "Wendlo";
        // Starting as an accessory, without a Dock icon, gives the switch to regular and back a
        // known starting point.
        own.activationPolicy = ActivationPolicy::accessory;
        session.desktop->addApplication(own);
    }
    ~PermissionOnboardingWindowTest() override {
        // The controller goes first and the loop is drained while the session still exists, so
        // that queued work does not run into members already destroyed.
        controller.reset();
        session.runLoop->runUntilIdle();
    }

    void launch(bool accessibility, bool screenRecording) {
        // Permissions are set before the coordinator is made, because it takes its first statuses
        // at that moment.
        session.desktop->setAccessibilityTrusted(accessibility);
        session.desktop->setScreenRecordingGranted(screenRecording);
        coordinator = PermissionStatusCoordinator::make(
            session.accessibility, screenCapture, session.workspace, session.defaultCenter, session.runLoop);
        controller =
            PermissionOnboardingWindowController::make(coordinator, application, windowList, session.runLoop);
        controller->showIfNeeded();
        session.runLoop->runUntilIdle();
    }
    void click(QPushButton* button) {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(button, nullptr);
        button->click();
        session.runLoop->runUntilIdle();
    }
    QPushButton* statusButton(Capability capability) const {
        // Gives null when the capability's control is not a push button, and click reports that as
        // a failure.
        return qobject_cast<QPushButton*>(controller->view()->statusControl(capability));
    }
    // Saved beside the test's other output, for a person to look at.
    QImage render(const std::string& name) {
        QImage image = controller->window()->renderSnapshot();
        image.save(QString::fromStdString(::testing::TempDir() + "welcome-" + name + ".png"));
        return image;
    }
    std::vector<std::string> permissionLines() const { return session.log->texts(LogCategory::permission); }

    testing::SimulatedSession session;
    std::shared_ptr<SimulatedScreenCapture> screenCapture =
        std::make_shared<SimulatedScreenCapture>(session.desktop);
    std::shared_ptr<SimulatedSharedApplication> application =
        std::make_shared<SimulatedSharedApplication>(session.desktop, session.defaultCenter);
    std::shared_ptr<ApplicationWindowList> windowList = std::make_shared<ApplicationWindowList>();
    std::shared_ptr<PermissionStatusCoordinator> coordinator;
    std::shared_ptr<PermissionOnboardingWindowController> controller;
};

// Screen Recording is missing here and still nothing opens: Accessibility is the only permission
// that the controller requires at launch.
TEST_F(PermissionOnboardingWindowTest, AccessibilityGrantedAtLaunchOpensNothing) {
    launch(true, false);
    EXPECT_FALSE(controller->isShowing());
    EXPECT_TRUE(windowList->windows().empty());
    EXPECT_EQ(permissionLines().back(),
              "permission onboarding skipped — required permissions already granted");
    EXPECT_TRUE(application->activationPolicyChanges().empty());
}

TEST_F(PermissionOnboardingWindowTest, AccessibilityMissingOpensTheWindowWithTheDockIconAndPolling) {
    launch(false, false);
    ASSERT_TRUE(controller->isShowing());
    EXPECT_EQ(permissionLines().back(), "showing permission onboarding");
    ASSERT_EQ(windowList->windows().size(), 1u);
    EXPECT_EQ(windowList->windows()[0].title, "Welcome to Wendlo");
    EXPECT_EQ(controller->window()->size(), QSize(560, 460));
    EXPECT_FALSE(controller->window()->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The regular policy is what gives the application its Dock icon while the window is open.
    EXPECT_EQ(application->activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), session.desktop->currentProcessIdentifier());
    EXPECT_TRUE(coordinator->isPolling());
    EXPECT_EQ(controller->view()->statusControlText(Capability::accessibility), "Allow…");
    EXPECT_EQ(controller->view()->statusControlText(Capability::screenRecording), "Allow…");

    const QImage image = render("nothing-granted");
    EXPECT_EQ(image.size(), QSize(560, 460));
    // geometry() is relative to the button's parent, so this point is right only while that parent
    // starts at the window's top left corner. The size checked above means that one image pixel
    // stands for one point.
    const QPoint continueCentre = controller->view()->continueButton()->geometry().center();
    EXPECT_EQ(image.pixelColor(continueCentre + QPoint(-20, -6)), QColor(0x00, 0x7A, 0xFF));
}

TEST_F(PermissionOnboardingWindowTest, AllowRequestsOnceThenLeadsToSystemSettings) {
    launch(false, false);
    // The first click asks the system and changes the label of this row alone; the other row still
    // offers to ask.
    click(statusButton(Capability::screenRecording));
    EXPECT_EQ(session.desktop->permissionPrompts(), std::vector<SimulatedDesktop::PermissionPrompt>{
                                                        SimulatedDesktop::PermissionPrompt::screenRecording});
    EXPECT_EQ(controller->view()->statusControlText(Capability::screenRecording), "Open System Settings");
    EXPECT_EQ(controller->view()->statusControlText(Capability::accessibility), "Allow…");
    render("screen-recording-requested");

    // The same button now opens the privacy pane, since its permission has already been requested.
    click(statusButton(Capability::screenRecording));
    EXPECT_EQ(session.desktop->openedURLs(),
              std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"});
    session.runLoop->advance(2.0); // still denied: the row keeps leading to System Settings
    EXPECT_EQ(controller->view()->statusControlText(Capability::screenRecording), "Open System Settings");
}

TEST_F(PermissionOnboardingWindowTest, AGrantInSystemSettingsShowsWithinHalfASecond) {
    launch(false, false);
    // Moves off the half-second grid of the polls. The grant comes at 0.2 s, the poll at 0.5 s
    // sees it, and the text is checked at 0.7 s.
    session.runLoop->advance(0.2);
    session.desktop->setAccessibilityTrusted(true);
    session.runLoop->advance(0.5);
    EXPECT_EQ(controller->view()->statusControlText(Capability::accessibility), "Granted");
    EXPECT_EQ(controller->view()->statusControl(Capability::accessibility)->accessibleName(),
              "Accessibility granted");
    EXPECT_TRUE(controller->isShowing()); // the window stays until the user continues

    session.desktop->setScreenRecordingGranted(true);
    // Runs from 0.7 s to 1.2 s and so passes the poll at 1.0 s.
    session.runLoop->advance(0.5);
    EXPECT_EQ(controller->view()->statusControlText(Capability::screenRecording), "Granted");
    const QImage image = render("all-granted");
    const QWidget* granted = controller->view()->statusControl(Capability::accessibility);
    // mapTo turns a point 3 pixels inside the control's left edge, at half its height, into window
    // coordinates, which are those of the image.
    const QPoint checkmark = granted->mapTo(controller->window(), QPoint(3, granted->height() / 2));
    EXPECT_GT(image.pixelColor(checkmark).green(), 120); // the green badge
}

// One way to close the window. The name becomes part of the test's name, and close acts on a
// controller whose window is open.
struct ClosingWay {
    const char* name;
    std::function<void(PermissionOnboardingWindowController&)> close;
};

class ClosingTheWindowTest : public PermissionOnboardingWindowTest,
                             public ::testing::WithParamInterface<ClosingWay> {};

// All the ways have to reach the same end state. One that went past the controller's own closing
// steps would leave the timer polling or the Dock icon in place.
TEST_P(ClosingTheWindowTest, ClosesStopsPollingAndReturnsToAccessory) {
    launch(false, false);
    GetParam().close(*controller);
    // Runs whatever the closing has queued before the state is checked.
    session.runLoop->runUntilIdle();
    EXPECT_FALSE(controller->isShowing());
    EXPECT_TRUE(windowList->windows().empty());
    EXPECT_FALSE(coordinator->isPolling());
    EXPECT_EQ(application->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(permissionLines().back(), "permission onboarding closed");
}

// The last lambda names the tests. GoogleTest wants these names unique and made of letters, digits
// and underscores only, so a new entry's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTheWindowTest,
    ::testing::Values(ClosingWay{"NotNow", [](auto& c) { c.view()->notNowButton()->click(); }},
                      ClosingWay{"Continue", [](auto& c) { c.view()->continueButton()->click(); }},
                      ClosingWay{"Escape", [](auto& c) { pressKey(*c.view(), Qt::Key_Escape); }},
                      ClosingWay{"Return", [](auto& c) { pressKey(*c.view(), Qt::Key_Return); }},
                      ClosingWay{"TitleBarButton", [](auto& c) { c.window()->close(); }}),
    [](const ::testing::TestParamInfo<ClosingWay>& info) { return std::string(info.param.name); });

TEST_F(PermissionOnboardingWindowTest, TheDockIconStaysUntilTheSettingsWindowClosesToo) {
    launch(false, false);
    const ApplicationWindowIdentifier settings =
        windowList->windowDidOpen("Wendlo Settings", ApplicationWindowStyle::titled);
    // A panel does not hold the Dock icon: it is still open when the closing of the settings
    // window brings the accessory policy back.
    const ApplicationWindowIdentifier overlay = windowList->windowDidOpen("", ApplicationWindowStyle::panel);
    // The titled settings window is still open, so the return to accessory has to wait for it.
    controller->closeWindow();
    EXPECT_EQ(application->activationPolicy(), ActivationPolicy::regular);

    windowList->windowWillClose(settings);
    EXPECT_EQ(application->activationPolicy(), ActivationPolicy::accessory);
    windowList->windowWillClose(overlay);
    // Exactly two changes: regular when the window was shown, accessory when the settings window
    // closed. Closing the panel afterwards adds none.
    EXPECT_EQ(application->activationPolicyChanges(),
              (std::vector<ActivationPolicy>{ActivationPolicy::regular, ActivationPolicy::accessory}));
}

TEST_F(PermissionOnboardingWindowTest, ShowingAgainCancelsAPendingRestorationAndStartsAfresh) {
    launch(false, false);
    const ApplicationWindowIdentifier settings =
        windowList->windowDidOpen("Wendlo Settings", ApplicationWindowStyle::titled);
    // A request switches this row to leading to System Settings. The last check of the test shows
    // that a new presentation forgets this and offers to ask again.
    click(statusButton(Capability::accessibility));
    // With the settings window open, this leaves the return to accessory pending; present below
    // has to cancel it.
    controller->closeWindow();
    session.runLoop->runUntilIdle();
    controller->present();
    windowList->windowWillClose(settings); // the welcome window is open again: the Dock icon stays
    EXPECT_EQ(application->activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(controller->view()->statusControlText(Capability::accessibility), "Allow…");
}

TEST_F(PermissionOnboardingWindowTest, PresentingWhileOpenBringsTheSameWindowForward) {
    launch(false, false);
    QtApplicationWindow* first = controller->window();
    // Both calls find the window open and have to reuse it, without a second entry in the window
    // list or a second log line.
    controller->present();
    controller->showIfNeeded();
    EXPECT_EQ(controller->window(), first);
    EXPECT_EQ(windowList->windows().size(), 1u);
    EXPECT_EQ(session.log->count("showing permission onboarding"), 1u);
}

TEST_F(PermissionOnboardingWindowTest, ARevocationSeenByTheFirstPollOpensOneWindow) {
    launch(true, false);
    // The handler presents as well, so one revocation asks for the window twice, directly and
    // through the handler. Only one window may come of it.
    coordinator->setAccessibilityRevocationHandler([this] { controller->present(); });
    // Nothing reads the status between this change and present, so the coordinator still holds the
    // old grant when polling starts.
    session.desktop->setAccessibilityTrusted(false);
    controller->present(); // from the About pane: its first poll sees the revocation
    session.runLoop->runUntilIdle();
    EXPECT_EQ(windowList->windows().size(), 1u);
    EXPECT_EQ(session.log->count("showing permission onboarding"), 1u);
}

} // namespace
} // namespace wendlo
