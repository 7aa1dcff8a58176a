#include "KeyboardTestClient.h"
#include "RootRequestListener.h"
#include "X11TestDesktop.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace wendlo::testing {
namespace {

using namespace std::chrono_literals;
using WindowManager = X11TestDesktop::WindowManager;

// The program as a person runs it (build/…/src/wendlo, its panel on the display), on a private
// desktop with the window manager of the row, a runtime folder and settings of its own (the tray icon
// hidden, so that no settings window opens for want of a tray), driven by real keys through XTEST.
class X11ProgramTest : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        std::string whyNot;
        desktop_ = X11TestDesktop::start(whyNot, X11TestDesktop::WindowManagerKeys::none, GetParam());
        if (!desktop_) {
            GTEST_SKIP() << "needs a private X server with this window manager: " << whyNot;
        }
        char pattern[] = "/tmp/wendlo-program-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "runtime");
        std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder_ / "config");
        // {"menuBarIconVisible":false}, as the preferences store keeps it.
        std::ofstream(folder_ / "config" / "tech.quillon.wendlo.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>tech.quillon.wendlo.preferences</key>)"
            << "<data>eyJtZW51QmFySWNvblZpc2libGUiOmZhbHNlfQ==</data></dict></plist>\n";
    }

    void TearDown() override {
        if (desktop_) {
            desktop_->stopAllClients();
        }
        if (HasFailure()) {
            std::ifstream log(folder_ / "wendlo.log");
            std::cerr << "the program's log:\n" << log.rdbuf();
        }
        desktop_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Starts the program and waits until it holds Alt+Tab.
    bool startProgram() {
        const pid_t program = desktop_->startProgram(WENDLO_PROGRAM, {"--verbose"},
                                                     {"QT_QPA_PLATFORM=xcb",
                                                      "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                                                      "XDG_CONFIG_HOME=" + (folder_ / "config").string()},
                                                     (folder_ / "wendlo.log").string());
        if (program <= 0) {
            return false;
        }
        // Probed only once the program has made its grabs: the probe holds Alt+Tab for a moment, and
        // a grab of the program's at that moment would be refused. (Where the log goes to the
        // journal instead, the wait runs out and the probe goes ahead.)
        desktop_->waitUntil([&] { return programLogContains("launch complete"); }, 20s);
        return desktop_->waitUntilAltTabIsGrabbed(20s);
    }
    bool programLogContains(const std::string& text) const {
        std::ifstream log(folder_ / "wendlo.log");
        const std::string content{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        return content.find(text) != std::string::npos;
    }

    bool becomesActive(xcb_window_t window) {
        return desktop_->waitUntil([&] { return desktop_->activeWindow() == window; });
    }

    std::unique_ptr<X11TestDesktop> desktop_;
    std::filesystem::path folder_;
};

// The panel is centred under the pointer. When it comes and goes the window under the pointer must
// see no crossing: a window manager that focuses on pointer entry (i3) would focus that window
// instead of the one chosen.
TEST_P(X11ProgramTest, TheChosenWindowKeepsTheFocusWhateverIsUnderThePointer) {
    // Started first, so that it is idle and follows every focus change that comes after.
    ASSERT_TRUE(startProgram()) << "the program did not take Alt+Tab";
    std::map<std::string, xcb_window_t> windows;
    const auto start = [&](const char* title) {
        const pid_t client = desktop_->startClient(
            {"--class", title, title, "--window", "--title", title, "--geometry", "500x400+550+400"});
        ASSERT_TRUE(desktop_->waitUntilManaged(client));
        windows[title] = desktop_->windowsOf(client)[0];
        ASSERT_TRUE(becomesActive(windows[title])) << title << ", new, is focused";
    };
    // Each change of focus well apart from the next (a window started between them), as a person's
    // are: the program reads the active window when told it changed, and a change that is over before
    // it reads would not be seen. i3 puts a new window beside the focused one: Alpha, Charlie, Bravo.
    start("Alpha");
    start("Bravo");
    desktop_->activate(windows["Alpha"]);
    ASSERT_TRUE(becomesActive(windows["Alpha"]));
    start("Charlie");
    KeyboardTestClient keys(desktop_->displayName(), KeyboardTestClient::Window::none);
    ASSERT_TRUE(keys.isReady());
    // Into the centre of the screen from the left: over Charlie, the middle of i3's three columns.
    desktop_->movePointer(20, 600);
    if (GetParam() == WindowManager::i3) {
        ASSERT_TRUE(becomesActive(windows["Alpha"])) << "the pointer is not over Alpha";
    }
    desktop_->movePointer(800, 600);
    if (GetParam() == WindowManager::i3) {
        ASSERT_TRUE(becomesActive(windows["Charlie"])) << "the pointer is not over Charlie";
    }
    // Most recent first: Charlie, Alpha, Bravo, so Alpha is chosen; what counts here is that the window
    // the program asks the window manager for (another one when it has not yet taken in the last
    // changes) is not the one under the pointer, and keeps the focus.
    RootRequestListener listener(desktop_->displayName());
    keys.press("LALT");
    keys.tap("TAB");
    keys.release("LALT");
    std::vector<xcb_client_message_event_t> requests;
    ASSERT_TRUE(desktop_->waitUntil([&] {
        requests = listener.messages(desktop_->atom("_NET_ACTIVE_WINDOW"));
        return !requests.empty();
    })) << "the program asked for no window";
    const xcb_window_t chosen = requests.front().window;
    ASSERT_NE(chosen, windows["Charlie"]) << "the window under the pointer was chosen: nothing to see";
    EXPECT_TRUE(becomesActive(chosen)) << "active: " << desktop_->title(desktop_->activeWindow());
    // And stays so once the panel has gone.
    EXPECT_FALSE(desktop_->waitUntil([&] { return desktop_->activeWindow() != chosen; }, 500ms))
        << "then active: " << desktop_->title(desktop_->activeWindow());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11ProgramTest,
                         ::testing::Values(WindowManager::i3, WindowManager::openbox),
                         [](const auto& info) { return info.param == WindowManager::i3 ? "i3" : "openbox"; });

} // namespace
} // namespace wendlo::testing
