/*
 * Runs the launcher session with its real window and application modes over fake window services
 * and a simulated system. Text typed into the coordinator changes the items that the recording
 * presenter holds, and committing passes the selected one to the mode that supplied it. A session
 * starts in the window mode, and toggling switches to the applications. Windows are activated
 * during the commit, while an application launch needs the run loop to finish.
 */
#include "launcher/InstalledApplicationLauncherMode.h"
#include "launcher/LauncherSessionCoordinator.h"
#include "launcher/WindowLauncherMode.h"
#include "support/FakeSwitcherServices.h"
#include "support/SimulatedSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;

// The session over both real modes: what the user sees and what happens on Return.
class LauncherEndToEndTest : public ::testing::Test {
protected:
    LauncherEndToEndTest() {
        // Installs App J first and App A last, so an alphabetical list can come only from sorting.
        for (int index = 0; index < 10; ++index) {
            session.desktop->installApplication(
                {.bundlePath = "/Applications/App " + std::string(1, char('J' - index)) + ".app"});
        }
        // Sorts after the ten others and thus lies beyond the eight items shown, which lets a test
        // check that a query searches the whole scan.
        session.desktop->installApplication({.bundlePath = "/Applications/Safari.app"});
        enumeration->windows = {testing::makeWindow(1, 10, "Notes", "Café Menu"),
                                testing::makeWindow(2, 11, "Mail", "Inbox")};
    }

    // Reads what the presenter last received, so a session must have begun before the call.
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const LauncherItem& item : presenter->presentedLauncher->items) {
            result.push_back(item.title);
        }
        return result;
    }

    testing::SimulatedSession session;
    std::shared_ptr<testing::FakeWindowEnumerationService> enumeration =
        std::make_shared<testing::FakeWindowEnumerationService>();
    std::shared_ptr<testing::FakeWindowActivationService> activation =
        std::make_shared<testing::FakeWindowActivationService>();
    std::shared_ptr<testing::RecordingOverlayPresenter> presenter =
        std::make_shared<testing::RecordingOverlayPresenter>();
    // Declared last because its modes are built from the session and the fakes above, which must
    // exist by then.
    LauncherSessionCoordinator coordinator{
        std::make_shared<WindowLauncherMode>(enumeration, std::make_shared<testing::FakeRecencyOrdering>(),
                                             activation, session.workspace, session.alertSound),
        std::make_shared<InstalledApplicationLauncherMode>(session.fileManager, session.workspace,
                                                           session.alertSound, session.clock()),
        presenter};
};

// The query has no accent and the title has one, so the match depends on both being folded. The
// commit is checked by window identifier, without running the run loop.
TEST_F(LauncherEndToEndTest, TypingAnAccentlessQueryAndReturnBringTheWindowForward) {
    coordinator.beginLauncherSession();
    coordinator.appendToSearchQuery("cafe");
    EXPECT_THAT(titles(), ElementsAre("Café Menu"));
    coordinator.commitLauncherSelection();
    ASSERT_EQ(activation->activated.size(), 1u);
    EXPECT_EQ(activation->activated[0].windowIdentifier, 1u);
}

TEST_F(LauncherEndToEndTest, TheApplicationModeShowsTheFirstEightAlphabeticallyAndLaunches) {
    coordinator.beginLauncherSession();
    coordinator.toggleLauncherMode();
    EXPECT_THAT(titles(),
                ElementsAre("App A", "App B", "App C", "App D", "App E", "App F", "App G", "App H"));

    coordinator.appendToSearchQuery("saf");
    coordinator.commitLauncherSelection();
    // The overlay is gone as soon as the commit returns, before the launch has completed.
    EXPECT_FALSE(presenter->isPresented());
    session.runLoop->runUntilIdle();
    ASSERT_TRUE(session.workspace->frontmostApplication().has_value());
    EXPECT_EQ(session.workspace->frontmostApplication()->bundlePath, "/Applications/Safari.app");
    // The full list shows that toggling and typing shared one scan of 11 bundles, the ten plus
    // Safari, and that the session ended before the launch was logged.
    EXPECT_THAT(session.log->texts(LogCategory::launcher),
                ElementsAre("launcher session began", "scanned 11 installed applications",
                            "launcher session ended", "launching application Safari"));
}

} // namespace
} // namespace wendlo
