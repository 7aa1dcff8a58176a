#include "KeyboardTestClient.h"
#include "RunningWendlo.h"
#include "X11TestDesktop.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

// The real program on the private desktop, and a focused client that records what it is typed.
class X11UnresponsiveProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        desktop = X11TestDesktop::shared(whyNot);
        if (!desktop) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        client = std::make_unique<KeyboardTestClient>(desktop->displayName());
        ASSERT_TRUE(client->isReady());
        program = std::make_unique<RunningWendlo>(*desktop);
        ASSERT_TRUE(program->waitUntilItTakesAltTab(*client)) << "the program did not grab Alt+Tab";
        ASSERT_TRUE(desktop->waitUntil([&] {
            client->focus();
            return client->hasFocus();
        }));
    }

    void TearDown() override {
        program.reset();
        if (client) {
            const xcb_window_t window = client->window();
            client.reset();
            desktop->waitUntil([&] {
                const std::vector<xcb_window_t> clients = desktop->clientList();
                return std::find(clients.begin(), clients.end(), window) == clients.end();
            });
        }
    }

    bool waitUntilReceived(const std::string& keyName, bool pressed) {
        return desktop->waitUntil([&] {
            client->drain();
            return client->hasReceived(keyName, pressed);
        });
    }

    X11TestDesktop* desktop = nullptr;
    std::unique_ptr<KeyboardTestClient> client;
    std::unique_ptr<RunningWendlo> program;
};

// Stopped (a debugger, `kill -STOP`, a hang), the program answers nothing: its Alt+Tab may be lost,
// but every other key reaches its client and nothing stays down or grabbed at the server.
TEST_F(X11UnresponsiveProgramTest, AStoppedProgramFreezesNoOnesKeyboard) {
    ASSERT_TRUE(program->stop());
    client->press("LALT");
    client->tap("TAB");
    client->release("LALT");
    client->tap("AC01");
    EXPECT_TRUE(waitUntilReceived("AC01", false)) << "the keyboard is frozen";
    EXPECT_EQ(client->receivedOf({"AC01"}), (std::vector<std::string>{"AC01 down", "AC01 up"}));
    EXPECT_EQ(client->keysDownAtServer(), std::vector<std::string>{});
    EXPECT_TRUE(client->canGrabKeyboard()) << "the keyboard is frozen or held";

    // Going on again, the program still takes its shortcuts.
    ASSERT_TRUE(program->goOn());
    client->clearReceived();
    client->tap("AC02");
    EXPECT_TRUE(waitUntilReceived("AC02", false));
    EXPECT_TRUE(program->waitUntilItTakesAltTab(*client));
}

} // namespace
} // namespace wendlo::testing
