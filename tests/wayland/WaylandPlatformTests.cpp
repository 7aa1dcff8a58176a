/*
 * Runs the engine's Wayland platform against real foot windows and compares two views of them: the
 * platform's own model, with the window services on top of it, and what sway itself reports. Tests
 * start their windows first and call openPlatform afterwards, so the platform meets windows that
 * already exist. The two views do not change at the same moment. Conditions on the model are
 * therefore waited for with runQtUntil, which turns the loop, and conditions on sway with the
 * desktop's waitUntil.
 */
#include "SwayDesktop.h"
#include "app/WaylandPlatform.h"
#include "platform/Task.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"
#include "windows/AccessibilityWindowActivationService.h"
#include "windows/AccessibilityWindowEnumerationService.h"
#include "windows/MostRecentlyUsedWindowTracker.h"
#include "windows/SkyLightPrivateWindowFocusService.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace wendlo::testing {
namespace {

// The engine's Wayland platform on the program's private headless sway, with real foot windows.
class WaylandPlatformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One desktop entry names an app id of the tests, as an installed application's would.
        dataHome =
            std::filesystem::temp_directory_path() / ("wendlo-wayland-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataHome / "applications");
        // The file's name without its suffix is the app id given to foot, which ties the entry to
        // the window. The unnamed stream closes at the end of this statement, so the entry is
        // complete on disk before anything looks for it.
        std::ofstream(dataHome / "applications" / "wendlo.test.editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=foot\nIcon=utilities-terminal\n";
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    static void TearDownTestSuite() {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
    }
    void SetUp() override {
        std::string whyNot;
        desktop = SwayDesktop::shared(whyNot);
        if (!desktop) {
            GTEST_SKIP() << "no headless sway for the Wayland tests: " << whyNot;
        }
        qtTestApplication();
    }
    void TearDown() override {
        // The platform goes before the clients are stopped, so it does not have to follow windows
        // closing during the teardown.
        platform.reset();
        installTaskRunLoop({});
        if (desktop) {
            desktop->stopAllClients();
        }
    }

    void openPlatform() {
        platform =
            WaylandPlatform::open(desktop->waylandDisplay(), std::make_shared<SimulatedUserDefaults>());
        ASSERT_TRUE(platform) << "cannot use the compositor at " << desktop->waylandDisplay();
    }
    // Builds a new service for each call, so nothing the service itself keeps is carried from one
    // listing to the next.
    std::vector<SwitchableWindow> enumerate() {
        AccessibilityWindowEnumerationService enumeration(platform->windowServer, platform->accessibility,
                                                          platform->workspace, ProcessIdentifier(::getpid()),
                                                          platform->runLoop->clock());
        return enumeration.enumerateSwitchableWindows();
    }
    // Gives the most recent window with this title, or null. The pointer leads into the session's
    // model, so a test that needs the window after it may have closed keeps its identifier
    // instead.
    const WaylandToplevel* modelWindow(const std::string& title) const {
        for (const WaylandToplevel* toplevel : platform->session->toplevelsByRecency()) {
            if (toplevel->title == title) {
                return toplevel;
            }
        }
        return nullptr;
    }
    std::vector<std::string> modelTitlesByRecency() const {
        std::vector<std::string> titles;
        for (const WaylandToplevel* toplevel : platform->session->toplevelsByRecency()) {
            titles.push_back(toplevel->title);
        }
        return titles;
    }
    // With no focused window this is an empty title, so a comparison fails instead of reading an
    // empty optional.
    std::string swayFocus() { return desktop->focusedWindow().value_or(SwayDesktop::Window{}).title; }

    static inline std::filesystem::path dataHome;
    SwayDesktop* desktop = nullptr;
    std::unique_ptr<WaylandPlatform> platform;
};

TEST_F(WaylandPlatformTest, listsFootWindowsWithTheirTitlesGroupedByAppIdAndNamedByTheirDesktopEntries) {
    ASSERT_GT(desktop->startFoot("wendlo.test.editor", "notes.txt"), 0);
    ASSERT_GT(desktop->startFoot("wendlo.test.editor", "todo.txt"), 0);
    ASSERT_GT(desktop->startFoot("wendlo.test.shell", "shell"), 0);
    openPlatform();

    const std::vector<SwitchableWindow> windows = enumerate();
    ASSERT_EQ(windows.size(), 3u);
    // Front to back by recency: the focused one first.
    EXPECT_EQ(windows[0].windowTitle, "shell");
    // The entry written for this suite covers only the editor, so here the app id itself serves as
    // the name.
    EXPECT_EQ(windows[0].owningApplicationName, "wendlo.test.shell");
    std::map<std::string, const SwitchableWindow*> byTitle;
    for (const SwitchableWindow& window : windows) {
        // The map points into `windows`, which is const and outlives it.
        byTitle[std::string(window.windowTitle)] = &window;
        EXPECT_FALSE(window.isMinimized) << window.windowTitle;
    }
    // Checked before the lookups below, because operator[] would add a null pointer for a missing
    // title and the test would then read through it.
    ASSERT_TRUE(byTitle.count("notes.txt") && byTitle.count("todo.txt"));
    EXPECT_EQ(byTitle["notes.txt"]->owningApplicationName, "Test Editor");
    // One application for the app id, never a process id.
    EXPECT_EQ(byTitle["notes.txt"]->owningProcessIdentifier, byTitle["todo.txt"]->owningProcessIdentifier);
    // Sway knows the real process of the foot window, and the identifier in the model must differ
    // from it.
    EXPECT_NE(byTitle["notes.txt"]->owningProcessIdentifier, byTitle["shell"]->owningProcessIdentifier);
    EXPECT_NE(byTitle["notes.txt"]->owningProcessIdentifier,
              desktop->windowWithAppId("wendlo.test.editor")->process);

    const auto editor =
        platform->workspace->runningApplication(byTitle["notes.txt"]->owningProcessIdentifier);
    ASSERT_TRUE(editor);
    // The path is made from the app id, not from the name in the desktop entry, Test Editor.
    EXPECT_EQ(editor->bundlePath, "/Applications/wendlo.test.editor.app");
    EXPECT_EQ(platform->workspace->frontmostApplication().value_or(RunningApplication{}).localizedName,
              "wendlo.test.shell");
    const WaylandToplevel* shell = modelWindow("shell");
    ASSERT_TRUE(shell);
    // The frame expected is the whole output, whatever part of it sway gives the window.
    EXPECT_EQ(platform->session->frameOf(*shell),
              Rect::make(0, 0, SwayDesktop::outputWidth, SwayDesktop::outputHeight));
}

// Focus changes the compositor makes (here sway's own command) order the windows by recency.
TEST_F(WaylandPlatformTest, recencyFollowsTheCompositorsFocusChanges) {
    ASSERT_GT(desktop->startFoot("wendlo.test.a", "A"), 0);
    ASSERT_GT(desktop->startFoot("wendlo.test.b", "B"), 0);
    ASSERT_GT(desktop->startFoot("wendlo.test.c", "C"), 0);
    openPlatform();
    for (const char* appId : {"wendlo.test.b", "wendlo.test.a", "wendlo.test.c", "wendlo.test.b"}) {
        ASSERT_TRUE(desktop->focus(appId));
        // Waits for the model after every change, so that each one is seen on its own before the
        // next is made. The active window may be unknown in between, hence the null check.
        ASSERT_TRUE(runQtUntil([&] {
            const WaylandToplevel* active = platform->session->toplevel(platform->session->activeWindow());
            return active && active->appId == appId;
        })) << appId;
    }
    // After b the front is B, after a it is A, B, after c it is C, A, B, and the second b moves B
    // forward: B, C, A.
    EXPECT_EQ(modelTitlesByRecency(), (std::vector<std::string>{"B", "C", "A"}));
    std::vector<std::string> enumerated;
    for (const SwitchableWindow& window : enumerate()) {
        enumerated.emplace_back(window.windowTitle);
    }
    EXPECT_EQ(enumerated, (std::vector<std::string>{"B", "C", "A"}));
}

// The engine's activation moves sway's focus and shows a hidden window again, and a window that
// closes leaves the model and its application terminates.
TEST_F(WaylandPlatformTest, activationMovesTheCompositorsFocusShowsHiddenWindowsAndClosedOnesGo) {
    ASSERT_GT(desktop->startFoot("wendlo.test.first", "first"), 0);
    const pid_t second = desktop->startFoot("wendlo.test.second", "second");
    ASSERT_GT(second, 0);
    openPlatform();
    auto recency = std::make_shared<MostRecentlyUsedWindowTracker>(nullptr, platform->runLoop->clock());
    auto activation = std::make_shared<AccessibilityWindowActivationService>(
        recency, std::make_shared<SkyLightPrivateWindowFocusService>(platform->services.dynamicLoader),
        platform->accessibility, platform->workspace);
    // Lists the windows anew on each call and returns a copy, which outlives that list. A missing
    // title is recorded as a failure and gives an empty window.
    const auto windowTitled = [&](const std::string& title) {
        for (const SwitchableWindow& window : enumerate()) {
            if (std::string(window.windowTitle) == title) {
                return window;
            }
        }
        ADD_FAILURE() << "no window titled " << title;
        return SwitchableWindow{};
    };

    // The second window was started last and has the focus, so this is a real change.
    activation->activateWindow(windowTitled("first"));
    EXPECT_TRUE(desktop->waitUntil([&] { return swayFocus() == "first"; })) << swayFocus();

    // sway has no minimised state (it neither takes set_minimized nor reports the state): its hidden
    // windows are those in the scratchpad, which activation shows again.
    const WindowIdentifier hidden = modelWindow("second")->window;
    ASSERT_TRUE(desktop->command("[app_id=\"wendlo.test.second\"] move scratchpad"));
    // Waits until sway reports the window as hidden, otherwise the activation below might find it
    // still visible and prove nothing.
    ASSERT_TRUE(desktop->waitUntil([&] { return !desktop->windowWithAppId("wendlo.test.second")->visible; }));
    // Listed while hidden, which shows that a window in the scratchpad is still offered. Its
    // process identifier is used again after the window has closed.
    const SwitchableWindow folded = windowTitled("second");
    activation->activateWindow(folded);
    EXPECT_TRUE(desktop->waitUntil([&] {
        return swayFocus() == "second" && desktop->windowWithAppId("wendlo.test.second")->visible;
    })) << swayFocus();
    ASSERT_TRUE(runQtUntil([&] { return platform->session->activeWindow() == hidden; }));

    std::vector<std::string> terminated;
    // Added before the client is stopped, so the notification cannot be missed.
    const auto observer = platform->workspaceCenter->addObserver(
        WorkspaceNotification::didTerminateApplication, [&](const Notification& notification) {
            const auto* application =
                notification.userInfoValue<RunningApplication>(WorkspaceNotification::applicationKey);
            terminated.push_back(application ? application->localizedName.value_or("") : "");
        });
    desktop->stopClient(second);
    ASSERT_TRUE(runQtUntil([&] { return modelWindow("second") == nullptr; }));
    // Exactly one entry: the other application still has its window and must not be reported.
    EXPECT_EQ(terminated, std::vector<std::string>{"wendlo.test.second"});
    // The element is built again from the saved identifiers, and asking for its title must give an
    // error, not the last known title.
    EXPECT_EQ(
        platform->accessibility
            ->copyAttributeValue(WaylandAccessibility::windowElement(hidden, folded.owningProcessIdentifier),
                                 AccessibilityAttribute::title)
            .error,
        AXError::invalidUIElement);
    // The callback writes to a local vector, while the centre belongs to the platform, which lives
    // until TearDown.
    platform->workspaceCenter->removeObserver(observer);
}

} // namespace
} // namespace wendlo::testing
