#include "KeyboardTestClient.h"
#include "X11TestDesktop.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wendlo::testing {
namespace {

constexpr std::uint16_t altMask = XCB_MOD_MASK_1; // Alt on the test server's keyboard

// The program as a person runs it on the private desktop, with a fresh runtime and configuration
// folder of its own (the menu-bar icon hidden: the desktop has no system tray), and a focused client
// that records what it is typed.
class X11UnresponsiveProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        desktop = X11TestDesktop::shared(whyNot);
        if (!desktop) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        char folderTemplate[] = "/tmp/wendlo-unresponsive-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folderTemplate));
        folder = folderTemplate;
        std::filesystem::create_directories(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder / "config");
        std::ofstream(folder / "config" / "tech.quillon.wendlo.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>tech.quillon.wendlo.preferences</key>"
               "<data>eyJtZW51QmFySWNvblZpc2libGUiOmZhbHNlfQ==</data></dict></plist>\n";
        client = std::make_unique<KeyboardTestClient>(desktop->displayName());
        ASSERT_TRUE(client->isReady());
        program =
            desktop->startProgram(WENDLO_PROGRAM, {},
                                  {"XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                   "XDG_CONFIG_HOME=" + (folder / "config").string(), "QT_QPA_PLATFORM=xcb"});
        ASSERT_GT(program, 0);
        ASSERT_TRUE(desktop->waitUntil([&] { return client->isGrabbedElsewhere("TAB", altMask); }))
            << "the program did not grab Alt+Tab";
        ASSERT_TRUE(desktop->waitUntil([&] {
            client->focus();
            return client->hasFocus();
        }));
    }

    void TearDown() override {
        if (program > 0) {
            ::kill(program, SIGCONT);
            desktop->stopClient(program);
        }
        if (client) {
            const xcb_window_t window = client->window();
            client.reset();
            desktop->waitUntil([&] {
                const std::vector<xcb_window_t> clients = desktop->clientList();
                return std::find(clients.begin(), clients.end(), window) == clients.end();
            });
        }
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    bool waitUntilReceived(const std::string& keyName, bool pressed) {
        return desktop->waitUntil([&] {
            client->drain();
            return client->hasReceived(keyName, pressed);
        });
    }

    X11TestDesktop* desktop = nullptr;
    std::filesystem::path folder;
    std::unique_ptr<KeyboardTestClient> client;
    pid_t program = -1;
};

// Stopped (a debugger, `kill -STOP`, a hang), the program answers nothing: its Alt+Tab may be lost,
// but every other key reaches its client and nothing stays down or grabbed at the server.
TEST_F(X11UnresponsiveProgramTest, AStoppedProgramFreezesNoOnesKeyboard) {
    ASSERT_EQ(::kill(program, SIGSTOP), 0);
    client->press("LALT");
    client->tap("TAB");
    client->release("LALT");
    client->tap("AC01");
    EXPECT_TRUE(waitUntilReceived("AC01", false)) << "the keyboard is frozen";
    EXPECT_EQ(client->receivedOf({"AC01"}), (std::vector<std::string>{"AC01 down", "AC01 up"}));
    EXPECT_EQ(client->keysDownAtServer(), std::vector<std::string>{});
    EXPECT_TRUE(client->canGrabKeyboard()) << "the keyboard is frozen or held";

    // Going on again, the program still takes its shortcuts.
    ASSERT_EQ(::kill(program, SIGCONT), 0);
    client->clearReceived();
    client->tap("AC02");
    EXPECT_TRUE(waitUntilReceived("AC02", false));
    EXPECT_TRUE(desktop->waitUntil([&] { return client->isGrabbedElsewhere("TAB", altMask); }));
}

} // namespace
} // namespace wendlo::testing
