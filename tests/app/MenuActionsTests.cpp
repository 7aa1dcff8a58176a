/*
 * Runs chosen menu actions against a launched application delegate on a simulated desktop, and
 * checks what reaches the pasteboard, the opened links, the log and the settings window. The
 * fixture launches a fresh delegate for each test, and perform hands it an action and then drains
 * the run loop, so a test looks at finished work. The about panel and quitting go to handlers that
 * count their calls, so a quit is recorded and the test program keeps running.
 */
#include "app/shell/MenuActions.h"
#include "app/simulation/SimulatedPlatform.h"
#include "support/QtTestApplication.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

constexpr const char* desktopScenario = R"({
  "applications": [
    {"name": "Wendlo", "processIdentifier": 300, "isWendlo": true, "activationPolicy": "accessory"},
    {"name": "Mail", "processIdentifier": 410}
  ],
  "windows": [{"application": "Mail", "title": "Inbox", "bounds": [100, 100, 800, 600]}],
  "frontmost": "Mail"
})";

class MenuActionsTest : public ::testing::Test {
protected:
    // The run loop is installed before the delegate is made, so that work started by the launch
    // finds it. Draining it here means the first action meets an application that has settled.
    MenuActionsTest() : platform(*parseScenario(desktopScenario, "menu.json")) {
        testing::qtTestApplication();
        installTaskRunLoop(platform.runLoop);
        delegate = WendloApplicationDelegate::make(platform.services);
        delegate->applicationDidFinishLaunching();
        platform.runLoop->runUntilIdle();
        handlers.showAboutPanel = [this] { ++aboutPanels; };
        handlers.quit = [this] { ++quits; };
    }
    // The delegate goes first and the loop is drained while it is still installed, so work left
    // over from the teardown can run before the loop is taken away.
    ~MenuActionsTest() override {
        delegate.reset();
        platform.runLoop->runUntilIdle();
        installTaskRunLoop({});
    }
    void perform(MenuAction action) {
        performMenuAction(action, *delegate, handlers);
        platform.runLoop->runUntilIdle();
    }

    // Declared ahead of the platform and the delegate, so the sink is in place before the launch
    // and outlives both.
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink logScope{log};
    SimulatedPlatform platform;
    std::shared_ptr<WendloApplicationDelegate> delegate;
    MenuActionHandlers handlers;
    int aboutPanels = 0;
    int quits = 0;
};

TEST_F(MenuActionsTest, DiagnosticsGoToThePasteboardAndTheBugReportToTheMailProgram) {
    perform(MenuAction::copyDiagnostics);
    ASSERT_TRUE(platform.services.pasteboard->string().has_value());
    EXPECT_EQ(*platform.services.pasteboard->string(), delegate->bugReportComposer()->environmentReport());
    EXPECT_TRUE(log->contains(LogCategory::diagnostics, LogLevel::info, "diagnostics copied to clipboard"));

    perform(MenuAction::reportBug);
    ASSERT_EQ(platform.desktop->openedURLs().size(), 1u);
    EXPECT_EQ(platform.desktop->openedURLs()[0], *delegate->bugReportComposer()->bugReportMailURL());
    // With a start of 0, rfind can match at index 0 alone, which makes this a starts-with test.
    EXPECT_EQ(platform.desktop->openedURLs()[0].rfind("mailto:", 0), 0u);
}

TEST_F(MenuActionsTest, SettingsAboutUpdatesAndQuit) {
    perform(MenuAction::settings);
    EXPECT_TRUE(delegate->settingsWindowController()->isWindowVisible());

    perform(MenuAction::checkForUpdates);
    EXPECT_TRUE(log->contains(LogCategory::softwareUpdates, LogLevel::info,
                              "User-initiated update check requested."));

    perform(MenuAction::about);
    perform(MenuAction::quit);
    EXPECT_EQ(aboutPanels, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuActionsTest, OpenAccessibilitySettingsOpensItsDeepLink) {
    perform(MenuAction::openAccessibilitySettings);
    ASSERT_EQ(platform.desktop->openedURLs().size(), 1u);
    EXPECT_NE(platform.desktop->openedURLs()[0].find("Privacy_Accessibility"), std::string::npos);
}

} // namespace
} // namespace wendlo
