/*
 * Checks when the permission coordinator notices a change, what it stores and logs, and when it
 * calls the revocation handler. A refresh, caused by an activation, a poll or a request, logs the
 * changes it finds, while a direct status read updates the stored snapshot without a log line.
 * Either one can be the first to see that Accessibility was taken away, and the handler then has
 * to run once, outside the read. Later tests replay sequences of steps to check that count in
 * different orders. The tests call launch first, which makes the coordinator and attaches a
 * recording handler.
 */
#include "permissions/PermissionStatusCoordinator.h"
#include "platform/SharedApplication.h"
#include "platform/simulated/SimulatedScreenCapture.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

using Capability = PermissionCapability;
using Status = PermissionGrantStatus;

constexpr const char* accessibilityGrantedLine = "permission status changed: accessibility -> granted";
// Also logged at launch when Accessibility is missing, so the line alone does not prove a
// revocation. Tests that look for one clear the log after launch.
constexpr const char* accessibilityRevokedLine = "permission status changed: accessibility -> notGranted";

class PermissionStatusCoordinatorTest : public ::testing::Test {
protected:
    void launch(bool accessibility, bool screenRecording) {
        // Permissions have to be in place before the coordinator is made, as it takes and logs its
        // first statuses then.
        session.desktop->setAccessibilityTrusted(accessibility);
        session.desktop->setScreenRecordingGranted(screenRecording);
        coordinator = PermissionStatusCoordinator::make(
            session.accessibility, screenCapture, session.workspace, session.defaultCenter, session.runLoop);
        coordinator->setAccessibilityRevocationHandler([this] {
            // Copies the snapshot as it is at the moment of the call, which lets the tests show
            // that the new status is stored before the handler runs.
            handlerSnapshots.push_back(coordinator->statusByCapability());
            EXPECT_FALSE(insideRead) << "the handler ran inside a status read";
        });
    }
    void becomeActive() {
        // Activation makes the coordinator refresh. Draining the loop afterwards gives a queued
        // handler call the chance to run before the test looks.
        session.defaultCenter->post(Notification{std::string(ApplicationNotification::didBecomeActive), {}});
        session.runLoop->runUntilIdle();
    }
    Status read(Capability capability) {
        // The flag is up only during the call and the loop is not run here, so a handler called
        // directly from within status is caught, while one that is queued runs later with the flag
        // down.
        insideRead = true;
        const Status status = coordinator->status(capability);
        insideRead = false;
        return status;
    }
    std::vector<std::string> permissionLines() const { return session.log->texts(LogCategory::permission); }

    testing::SimulatedSession session;
    std::shared_ptr<SimulatedScreenCapture> screenCapture =
        std::make_shared<SimulatedScreenCapture>(session.desktop);
    std::shared_ptr<PermissionStatusCoordinator> coordinator;
    // Gets one entry per handler call, so its size is the number of calls.
    std::vector<PermissionStatusSnapshot> handlerSnapshots;
    bool insideRead = false;
};

TEST_F(PermissionStatusCoordinatorTest, LaunchLogsBothCapabilitiesInOrderAndCallsNothing) {
    // Neither starting state may call the handler: a first status of notGranted is not a change
    // from granted.
    for (const bool accessibility : {true, false}) {
        // Each round launches a new coordinator, so the lines of the round before have to go.
        session.log->clear();
        launch(accessibility, false);
        session.runLoop->runUntilIdle();
        EXPECT_EQ(permissionLines(), (std::vector<std::string>{
                                         accessibility ? accessibilityGrantedLine : accessibilityRevokedLine,
                                         "permission status changed: screenRecording -> notGranted"}));
        EXPECT_EQ(coordinator->statusByCapability().size(), 2u);
    }
    EXPECT_TRUE(handlerSnapshots.empty());
}

TEST_F(PermissionStatusCoordinatorTest, RevocationSeenByARefreshLogsOnceAndCallsOnceAfterTheStore) {
    launch(true, false);
    session.log->clear();
    session.desktop->setAccessibilityTrusted(false);
    becomeActive();
    // The second activation finds the stored status equal to the system's, so it adds neither a
    // line nor a call.
    becomeActive();
    EXPECT_EQ(permissionLines(), std::vector<std::string>{accessibilityRevokedLine});
    ASSERT_EQ(handlerSnapshots.size(), 1u);
    EXPECT_EQ(handlerSnapshots[0].at(Capability::accessibility), Status::notGranted);

    // On again calls nothing; off again calls again.
    session.desktop->setAccessibilityTrusted(true);
    becomeActive();
    EXPECT_EQ(handlerSnapshots.size(), 1u);
    session.desktop->setAccessibilityTrusted(false);
    becomeActive();
    EXPECT_EQ(handlerSnapshots.size(), 2u);
}

// Changes are logged in both directions, but the handler is for Accessibility alone.
TEST_F(PermissionStatusCoordinatorTest, AScreenRecordingChangeAloneLogsOneLineAndNeverCalls) {
    launch(true, false);
    session.log->clear();
    session.desktop->setScreenRecordingGranted(true);
    becomeActive();
    session.desktop->setScreenRecordingGranted(false);
    becomeActive();
    EXPECT_EQ(permissionLines(),
              (std::vector<std::string>{"permission status changed: screenRecording -> granted",
                                        "permission status changed: screenRecording -> notGranted"}));
    EXPECT_TRUE(handlerSnapshots.empty());
}

TEST_F(PermissionStatusCoordinatorTest, PollingKeepsOneTimerAtHalfASecondInTheCommonModes) {
    launch(true, false);
    // Polling is measured against this count, so that timers held by other parts of the session
    // would not disturb the check.
    const std::size_t timersBefore = session.runLoop->validTimerCount();
    coordinator->startPolling();
    coordinator->startPolling();
    EXPECT_EQ(session.runLoop->validTimerCount(), timersBefore + 1);

    session.desktop->setAccessibilityTrusted(false);
    session.runLoop->setCurrentMode(RunLoopMode::eventTracking); // a menu is open: polling goes on
    // The first poll falls due here and has to find the revocation. A timer scheduled for the
    // default mode alone would stand still while the loop is in event tracking.
    session.runLoop->advance(0.5);
    EXPECT_EQ(handlerSnapshots.size(), 1u);

    coordinator->stopPolling();
    // A second stop has to change nothing, just as the second start above added no timer.
    coordinator->stopPolling();
    EXPECT_EQ(session.runLoop->validTimerCount(), timersBefore);
    session.desktop->setAccessibilityTrusted(true);
    session.runLoop->advance(5.0);
    // statusByCapability returns the stored snapshot without asking the system, so after ten
    // intervals without a poll it still shows the old status.
    EXPECT_EQ(coordinator->statusByCapability().at(Capability::accessibility), Status::notGranted);
}

TEST_F(PermissionStatusCoordinatorTest, StatusReadReplacesAStaleEntryAloneAndSilently) {
    launch(true, false);
    int notifications = 0;
    Subscription observation =
        coordinator->observeStatusByCapability([&](const PermissionStatusSnapshot&) { ++notifications; });
    session.log->clear();
    session.desktop->setScreenRecordingGranted(true);
    EXPECT_EQ(read(Capability::screenRecording), Status::granted);
    EXPECT_EQ(coordinator->statusByCapability().at(Capability::screenRecording), Status::granted);
    EXPECT_EQ(read(Capability::screenRecording), Status::granted);
    // The first read found a difference, stored it and told the observer. The second found the
    // entry up to date, so the count stays at 1.
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(permissionLines().empty());
    becomeActive(); // the snapshot already holds it: nothing more to say
    EXPECT_TRUE(permissionLines().empty());
}

TEST_F(PermissionStatusCoordinatorTest, RequestsPromptLogAndRefresh) {
    launch(false, false);
    session.log->clear();
    coordinator->requestAccess(Capability::accessibility);
    coordinator->requestAccess(Capability::screenRecording);
    // The refresh after each request adds no line here, because both statuses are still notGranted
    // as at launch.
    EXPECT_EQ(permissionLines(),
              (std::vector<std::string>{"requesting permission for accessibility",
                                        "accessibility trust prompt fired, currently trusted: false",
                                        "requesting permission for screenRecording",
                                        "screen recording access request returned: false"}));
    using Prompt = SimulatedDesktop::PermissionPrompt;
    EXPECT_EQ(session.desktop->permissionPrompts(),
              (std::vector<Prompt>{Prompt::accessibilityTrust, Prompt::screenRecording}));

    // Granted meanwhile: no prompt, and the refresh after the request picks the grant up.
    session.desktop->setAccessibilityTrusted(true);
    session.log->clear();
    coordinator->requestAccess(Capability::accessibility);
    EXPECT_EQ(session.desktop->permissionPrompts().size(), 2u);
    EXPECT_EQ(permissionLines().back(), accessibilityGrantedLine);
}

// Each capability leads to its own privacy pane. The simulated desktop records the addresses it is
// asked to open, so that their order can be checked too.
TEST_F(PermissionStatusCoordinatorTest, SystemSettingsOpenAtEachPrivacyPane) {
    launch(true, false);
    session.log->clear();
    coordinator->openSystemSettings(Capability::accessibility);
    coordinator->openSystemSettings(Capability::screenRecording);
    EXPECT_EQ(session.desktop->openedURLs(),
              (std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"}));
    EXPECT_EQ(permissionLines(), (std::vector<std::string>{"opening System Settings for accessibility",
                                                           "opening System Settings for screenRecording"}));
}

TEST_F(PermissionStatusCoordinatorTest, TimerAndObserverDoNothingOnceTheCoordinatorIsGone) {
    launch(true, false);
    coordinator->startPolling();
    // This is the last reference, so the coordinator is destroyed here, and its timer and its
    // observer have to go with it. Something else holding on to the coordinator would show in the
    // two counts below.
    coordinator.reset();
    EXPECT_EQ(session.runLoop->validTimerCount(), 0u);
    EXPECT_EQ(session.defaultCenter->observerCount(ApplicationNotification::didBecomeActive), 0u);
    session.desktop->setAccessibilityTrusted(false);
    // Two polling intervals pass with the coordinator gone. There is nothing left to compare; a
    // callback that still fired would reach a destroyed object.
    session.runLoop->advance(1.0);
}

// Whichever read first sees Accessibility go from granted to not granted, the handler runs once for
// that change: a refresh, the menu's read as it opens, or the About pane's read every second.
enum class Step {
    // The first three steps change the desktop alone. The coordinator learns of the change when a
    // later step reads or refreshes.
    revoke,
    grant,
    grantScreenRecording,
    menuRead,
    screenRecordingRead,
    activation,
    aboutPaneForFiveSeconds
};

// A sequence starts from a launch with Accessibility granted and Screen Recording missing.
// expectedCalls is how often the handler has run once all steps are done.
struct ReadSequence {
    const char* name;
    std::vector<Step> steps;
    std::size_t expectedCalls;
};

class RevocationThroughReadsTest : public PermissionStatusCoordinatorTest,
                                   public ::testing::WithParamInterface<ReadSequence> {
protected:
    void perform(Step step) {
        switch (step) {
        case Step::revoke:
            session.desktop->setAccessibilityTrusted(false);
            break;
        case Step::grant:
            session.desktop->setAccessibilityTrusted(true);
            break;
        case Step::grantScreenRecording:
            session.desktop->setScreenRecordingGranted(true);
            break;
        case Step::menuRead:
            read(Capability::accessibility);
            break;
        case Step::screenRecordingRead:
            read(Capability::screenRecording);
            break;
        case Step::activation:
            becomeActive();
            break;
        case Step::aboutPaneForFiveSeconds: {
            // Plays the part of the About pane, which reads both capabilities every second. The
            // first tick after a revocation sees it, and the later ones must not report it again.
            auto badgeTimer = session.runLoop->scheduleTimer(1.0, TimerRepetition::repeating,
                                                             RunLoopMode::defaultMode, [this] {
                                                                 read(Capability::accessibility);
                                                                 read(Capability::screenRecording);
                                                             });
            session.runLoop->advance(5.0);
            // Stopped before the step ends, as a later step that advances the time would otherwise
            // go on reading.
            badgeTimer->invalidate();
            break;
        }
        }
        // Draining after each step lets a handler call queued by a read run before the next step
        // changes the status again, so the snapshot it records still shows the revocation that
        // caused it.
        session.runLoop->runUntilIdle();
    }
};

TEST_P(RevocationThroughReadsTest, CallsTheHandlerOncePerRevocation) {
    launch(true, false);
    for (Step step : GetParam().steps) {
        perform(step);
    }
    EXPECT_EQ(handlerSnapshots.size(), GetParam().expectedCalls);
    for (const PermissionStatusSnapshot& snapshot : handlerSnapshots) {
        EXPECT_EQ(snapshot.at(Capability::accessibility), Status::notGranted);
    }
}

// In the first sequence the menu's read stores notGranted, so the activation finds no difference;
// the one call has to come from the read. In the third, revoke and read give the first call, grant
// and read give none but store the grant, and the second revoke and read give another, hence 2.
// Without that stored grant the last read would see no change. The Screen Recording sequence
// expects 0, because no revocation of Accessibility takes place in it.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RevocationThroughReadsTest,
    ::testing::Values(
        ReadSequence{"RevokeThenMenuReadThenActivation", {Step::revoke, Step::menuRead, Step::activation}, 1},
        ReadSequence{"RevokeWhileTheAboutPanePolls", {Step::revoke, Step::aboutPaneForFiveSeconds}, 1},
        ReadSequence{
            "RevokeGrantRevokeThroughReadsAlone",
            {Step::revoke, Step::menuRead, Step::grant, Step::menuRead, Step::revoke, Step::menuRead},
            2},
        ReadSequence{"ScreenRecordingChangeThroughARead",
                     {Step::grantScreenRecording, Step::screenRecordingRead, Step::activation},
                     0},
        ReadSequence{"RefreshFirstThenRead", {Step::revoke, Step::activation, Step::menuRead}, 1},
        ReadSequence{
            "ReadWhileAlreadyMissing", {Step::revoke, Step::menuRead, Step::menuRead, Step::activation}, 1}),
    [](const ::testing::TestParamInfo<ReadSequence>& info) { return std::string(info.param.name); });

// The stored status begins as notGranted, so neither the read nor the refresh sees a change from
// granted, which is what the handler waits for.
TEST_F(PermissionStatusCoordinatorTest, ALaunchWithoutAccessibilityNeverCallsThroughReads) {
    launch(false, false);
    read(Capability::accessibility);
    becomeActive();
    EXPECT_TRUE(handlerSnapshots.empty());
}

} // namespace
} // namespace wendlo
