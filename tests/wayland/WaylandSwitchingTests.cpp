#include "SwayDesktop.h"
#include "VirtualKeyboard.h"
#include "WendloOnSway.h"
#include "app/shell/DesktopGesture.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sstream>
#include <sys/wait.h>

namespace wendlo {
namespace {

using testing::SwayDesktop;
using testing::VirtualKeyboard;
using testing::WendloOnSway;

constexpr const char* panelShown = "the overlay panel is on screen";
constexpr const char* panelDown = "the overlay panel is down";
constexpr const char* gestureHandedOver = "handed over";
constexpr const char* chosenWindow = "Recorded immediate focus of window ";

// The program as a person runs it on sway: the compositor's configuration binds Alt+Tab and the
// others to `wendlo --gesture` of the build under test (the lines `--print-sway-bindings` prints),
// keys come from a keyboard of the test's own (or wtype), and where the focus went is sway's word.
class WaylandSwitchingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::istringstream lines(
            swayGestureBindings(SwayDesktop::programForDesktopUser(WENDLO_PROGRAM), SwitcherPreferences{}));
        std::vector<std::string> configuration;
        for (std::string line; std::getline(lines, line);) {
            configuration.push_back(line);
        }
        desktop_ = SwayDesktop::start(whyNot_, configuration).release();
    }
    static void TearDownTestSuite() {
        delete desktop_;
        desktop_ = nullptr;
    }

    void SetUp() override {
        if (!desktop_) {
            GTEST_SKIP() << "no headless sway for the Wayland tests: " << whyNot_;
        }
        desktop = desktop_;
        // Started in this order, the last one has the focus and the one before is the previous window.
        for (const auto& [appId, title] :
             std::vector<std::pair<std::string, std::string>>{{"wendlo.test.first", "First window"},
                                                              {"wendlo.test.editor", "Editor one"},
                                                              {"wendlo.test.editor", "Editor two"},
                                                              {"wendlo.test.last", "Last window"}}) {
            ASSERT_GT(desktop->startFoot(appId, title), 0) << title;
        }
        wendlo = std::make_unique<WendloOnSway>(*desktop, SwayDesktop::programForDesktopUser(WENDLO_PROGRAM));
        ASSERT_TRUE(wendlo->waitForLines("global shortcut interception active", 1, std::chrono::seconds(20)))
            << wendlo->log();
        // Without a tray the settings open at launch (so the program stays reachable); they are not
        // what these tests switch between.
        desktop->command("[app_id=\"tech.quillon.wendlo\"] kill");
        // Each window used once, in this order, as a person would before the first Alt+Tab: the
        // program's order of use is then the one the tests expect.
        for (const char* title : {"First window", "Editor one", "Editor two", "Last window"}) {
            useWindow(title);
        }
        std::string why;
        keyboard = VirtualKeyboard::open(desktop->waylandDisplay(), why);
        ASSERT_TRUE(keyboard) << why;
    }
    void TearDown() override {
        keyboard.reset();
        wendlo.reset();
        if (desktop) {
            desktop->stopAllClients();
        }
    }

    // Focuses the window through sway, as a click would, and waits until the program knows.
    void useWindow(const std::string& title) {
        const int active = wendlo->countLines(" is active");
        ASSERT_TRUE(desktop->command("[title=\"" + title + "\"] focus"));
        ASSERT_TRUE(focusBecomes(title));
        ASSERT_TRUE(wendlo->waitForLines(" is active", active + 1)) << wendlo->log();
    }
    std::string focusedTitle() {
        const auto focused = desktop->focusedWindow();
        return focused ? focused->title : std::string();
    }
    bool focusBecomes(const std::string& title) {
        return desktop->waitUntil([&] { return focusedTitle() == title; });
    }
    // Holds Alt, taps Tab and waits until the panel is on screen.
    void altTabShowingThePanel() {
        const int shown = wendlo->countLines(panelShown);
        keyboard->press(KEY_LEFTALT);
        keyboard->tap(KEY_TAB);
        ASSERT_TRUE(wendlo->waitForLines(panelShown, shown + 1)) << wendlo->log();
    }
    // Taps `key` with Alt held (the compositor hands the gesture over again) and waits until the
    // program has it.
    void gestureAgain(std::uint32_t key) {
        const int handed = wendlo->countLines(gestureHandedOver);
        keyboard->tap(key);
        ASSERT_TRUE(wendlo->waitForLines(gestureHandedOver, handed + 1)) << wendlo->log();
    }
    void releaseAltAndExpect(const std::string& title) {
        const int chosen = wendlo->countLines(chosenWindow);
        keyboard->release(KEY_LEFTALT);
        EXPECT_TRUE(focusBecomes(title)) << "focused: " << focusedTitle() << "\n" << wendlo->log();
        waitUntilTheProgramSawItsActivation(chosen);
    }
    // The program's own view of the focus too, before the next gesture: its model learns of the
    // activation from the compositor a moment after sway's tree shows it.
    void waitUntilTheProgramSawItsActivation(int chosenBefore) {
        EXPECT_TRUE(wendlo->waitForLog([&](const std::string& log) {
            std::size_t at = 0;
            for (int seen = 0; seen <= chosenBefore; ++seen) {
                at = log.find(chosenWindow, at == 0 && seen == 0 ? 0 : at + 1);
                if (at == std::string::npos) {
                    return false;
                }
            }
            const std::size_t number = at + std::string(chosenWindow).size();
            const std::string window = log.substr(number, log.find('\n', number) - number);
            return log.find("window " + window + " is active", number) != std::string::npos;
        })) << wendlo->log();
    }

    static inline SwayDesktop* desktop_ = nullptr;
    static inline std::string whyNot_;
    SwayDesktop* desktop = nullptr;
    std::unique_ptr<WendloOnSway> wendlo;
    std::unique_ptr<VirtualKeyboard> keyboard;
};

TEST_F(WaylandSwitchingTest, altTabBringsThePreviousWindowAndTabTabTheOneBefore) {
    altTabShowingThePanel();
    releaseAltAndExpect("Editor two");
    EXPECT_TRUE(wendlo->waitForLines(panelDown, 1));

    altTabShowingThePanel(); // back to the last window: the order of use followed the switch
    releaseAltAndExpect("Last window");

    altTabShowingThePanel();
    gestureAgain(KEY_TAB);
    releaseAltAndExpect("Editor one");
}

TEST_F(WaylandSwitchingTest, shiftTabAndTheArrowsStepBackAndEscapeCancels) {
    altTabShowingThePanel();
    gestureAgain(KEY_TAB);
    gestureAgain(KEY_TAB); // First window selected
    keyboard->press(KEY_LEFTSHIFT);
    gestureAgain(KEY_TAB); // Alt+Shift+Tab: back to Editor one
    keyboard->release(KEY_LEFTSHIFT);
    releaseAltAndExpect("Editor one");

    altTabShowingThePanel(); // Last window selected, the previous one
    const int down = wendlo->countLines(panelDown);
    keyboard->tap(KEY_RIGHT); // Editor two: the arrows reach the panel itself
    keyboard->tap(KEY_LEFT);
    keyboard->tap(KEY_ESC);
    ASSERT_TRUE(wendlo->waitForLines(panelDown, down + 1)) << wendlo->log();
    keyboard->release(KEY_LEFTALT);
    // The focus goes back to the window that had it before the panel took the keyboard.
    EXPECT_TRUE(focusBecomes("Editor one")) << "focused: " << focusedTitle();
    // Nothing was switched: the next Alt+Tab still goes to the window used before this one.
    altTabShowingThePanel();
    releaseAltAndExpect("Last window");
}

TEST_F(WaylandSwitchingTest, altGraveSwitchesAmongTheFrontmostApplicationsWindows) {
    useWindow("Editor two");
    const int shown = wendlo->countLines(panelShown);
    keyboard->press(KEY_LEFTALT);
    keyboard->tap(KEY_GRAVE);
    ASSERT_TRUE(wendlo->waitForLines(panelShown, shown + 1)) << wendlo->log();
    releaseAltAndExpect("Editor one"); // not Last window, the window used before: another application's
}

TEST_F(WaylandSwitchingTest, theLauncherFindsAWindowByItsTitleAndActivatesIt) {
    const int shown = wendlo->countLines(panelShown);
    keyboard->press(KEY_LEFTALT);
    keyboard->tap(KEY_SPACE);
    keyboard->release(KEY_LEFTALT);
    ASSERT_TRUE(wendlo->waitForLines(panelShown, shown + 1)) << wendlo->log();
    for (const std::uint32_t key : {KEY_F, KEY_I, KEY_R, KEY_S}) {
        keyboard->tap(key);
    }
    keyboard->tap(KEY_ENTER);
    EXPECT_TRUE(focusBecomes("First window")) << "focused: " << focusedTitle() << "\n" << wendlo->log();
}

// wtype's Alt+Tab is over before the program has shown anything: Alt is up when the panel gets the
// keyboard (or the virtual keyboard is already gone), and the previous window comes at once.
TEST_F(WaylandSwitchingTest, aQuickAltTabFromWtypeCommitsOnceThePanelSeesAltUp) {
    if (QStandardPaths::findExecutable("wtype").isEmpty()) {
        GTEST_SKIP() << "needs wtype";
    }
    keyboard.reset(); // wtype's keyboard alone
    const struct {
        const char* name;
        std::vector<std::string> keys;
        const char* expected;
    } rows[] = {
        {"its keyboard still there", {"-M", "alt", "-k", "Tab", "-m", "alt", "-s", "1500"}, "Editor two"},
        {"its keyboard gone at once", {"-M", "alt", "-k", "Tab", "-m", "alt"}, "Last window"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> command{"wtype"};
        command.insert(command.end(), row.keys.begin(), row.keys.end());
        desktop->startProgram(command);
        EXPECT_TRUE(focusBecomes(row.expected)) << "focused: " << focusedTitle() << "\n" << wendlo->log();
        ASSERT_TRUE(wendlo->waitForLines(panelDown, wendlo->countLines(panelShown))) << wendlo->log();
    }
}

} // namespace
} // namespace wendlo
