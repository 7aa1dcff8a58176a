#include "X11EventTapFixture.h"
#include "platform/x11/X11KeyboardHold.h"
#include "platform/x11/X11Keymap.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <set>

namespace wendlo::testing {
namespace {

// The hold of the whole keyboard while an interaction is open, through the whole system on a real
// server: which keys it keeps from the clients, which reach them after it, and a hold the server breaks.
using X11KeyboardHoldTest = X11EventTapTest;

TEST_F(X11KeyboardHoldTest, TheLauncherGetsTypedTextUntilEscapeClosesIt) {
    client->press("LALT");
    client->tap("SPCE");
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return launcher->active && taps->holdsKeyboard(); }));
    client->press("LFSH");
    client->tap("AC01");
    client->release("LFSH");
    client->tap("AC02");
    client->tap("ESC");
    ASSERT_TRUE(runUntil([&] { return !launcher->active && !taps->holdsKeyboard(); }));
    settle();
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"begin", "append A", "append s", "end"}));
    EXPECT_EQ(client->receivedOf({"SPCE", "AC01", "AC02", "ESC"}), std::vector<std::string>{});
}

struct KeysAfterCommitCase {
    const char* name;
    // After Alt+Tab has opened the switcher: key names, each pressed at its first mention and
    // released at its second, in this order.
    std::vector<const char*> keys;
};

class X11KeyboardHoldKeysAfterCommitTest : public X11EventTapTest,
                                           public ::testing::WithParamInterface<KeysAfterCommitCase> {};

// The keys after the switcher opened come from XTEST with no gap at all, faster than anyone types:
// whatever follows the release of Alt reaches the focused client whole, and nothing of the
// switcher's does.
TEST_P(X11KeyboardHoldKeysAfterCommitTest, KeysTypedAfterTheReleaseThatCommitsReachTheFocusedClient) {
    client->press("LALT");
    client->press("TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented && taps->holdsKeyboard(); }));
    std::set<std::string> down{"LALT", "TAB"};
    for (const char* key : GetParam().keys) {
        if (down.insert(key).second) {
            client->press(key);
        } else {
            client->release(key);
            down.erase(key);
        }
    }
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty() && !taps->holdsKeyboard(); }));
    settle();
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"presentSwitcher 3 @1", "dismiss"}));
    EXPECT_EQ(client->receivedOf({"TAB", "AC01", "AC02"}),
              (std::vector<std::string>{"AC01 down", "AC01 up", "AC02 down", "AC02 up"}));
    EXPECT_EQ(client->keysDownAtServer(), std::vector<std::string>{});
    EXPECT_TRUE(client->canGrabKeyboard());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, X11KeyboardHoldKeysAfterCommitTest,
    ::testing::Values(
        KeysAfterCommitCase{"TabStillDownWhenAltGoesUp", {"LALT", "AC01", "AC01", "AC02", "AC02", "TAB"}},
        KeysAfterCommitCase{"NoGapAfterTheRelease", {"TAB", "LALT", "AC01", "AC01", "AC02", "AC02"}},
        KeysAfterCommitCase{"TabGoesUpWhileALetterIsDown", {"LALT", "AC01", "TAB", "AC01", "AC02", "AC02"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11KeyboardHoldTest, ABrokenKeyboardGrabIsReportedAsTheTapDisabledByUserInput) {
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return taps->holdsKeyboard(); }));
    xcb_focus_out_event_t focusOut{};
    focusOut.response_type = XCB_FOCUS_OUT;
    focusOut.sequence = static_cast<std::uint16_t>(xcb_no_operation(connection_).sequence);
    focusOut.event = display_->root();
    focusOut.mode = XCB_NOTIFY_MODE_UNGRAB;
    taps->handleEvent(reinterpret_cast<const xcb_generic_event_t&>(focusOut));
    session.runLoop->runUntilIdle();
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "event tap disabled (type 4294967295); re-enabled"));
    EXPECT_TRUE(overlay->presented) << "Alt is still held: the session goes on";
    client->tap("TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->calls.size() == 2; }));
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
}

// The hold alone, on its own connection to the shared server, with keys pressed through XTEST.
class X11KeyboardHoldAloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        display = X11TestDesktop::shared(whyNot);
        if (!display) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        connection = xcb_connect(display->displayName().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        keymap = std::make_unique<X11Keymap>(connection);
        ASSERT_TRUE(keymap->setUp());
        tab = keymap->keyCodeFor(VirtualKeyCode::tab).value_or(0);
        hold =
            std::make_unique<X11KeyboardHold>(connection, display->root(), session.runLoop,
                                              X11KeyboardHold::Hooks{.interactionOpen = [] { return true; },
                                                                     .recheck = [this] { ++rechecks; },
                                                                     .synchronousReplies = [] {}});
        hold->start();
        client = std::make_unique<KeyboardTestClient>(display->displayName());
        ASSERT_TRUE(client->isReady());
    }
    void TearDown() override {
        if (hold && hold->holds()) {
            hold->release();
        }
        hold.reset();
        client.reset();
        keymap.reset();
        if (connection) {
            xcb_disconnect(connection);
        }
    }
    // The client's keys have reached the server once a reply to the client has come back.
    void pressAtTheServer(const char* key) {
        client->press(key);
        client->keysDownAtServer();
    }
    void releaseAtTheServer(const char* key) {
        client->release(key);
        client->keysDownAtServer();
    }

    SimulatedSession session;
    X11TestDesktop* display = nullptr;
    xcb_connection_t* connection = nullptr;
    std::unique_ptr<X11Keymap> keymap;
    std::unique_ptr<X11KeyboardHold> hold;
    std::unique_ptr<KeyboardTestClient> client;
    xcb_keycode_t tab = 0;
    int rechecks = 0;
};

TEST_F(X11KeyboardHoldAloneTest, TheHoldIsGivenUpOnlyOnceEveryKeyThatWentDownDuringItIsUpAtTheServer) {
    ASSERT_EQ(hold->update(true), X11KeyboardHold::Change::held);
    EXPECT_FALSE(client->canGrabKeyboard());
    pressAtTheServer("TAB");
    EXPECT_FALSE(hold->noteKey(tab, true));
    EXPECT_TRUE(hold->noteKey(tab, true)) << "a second press without a release repeats";

    EXPECT_EQ(hold->update(false), X11KeyboardHold::Change::none) << "Tab is still down";
    EXPECT_TRUE(hold->holds());
    session.runLoop->advance(0.3);
    EXPECT_EQ(rechecks, 1) << "an interaction can end without a key: the hold looks again";

    // Tab comes up where the hold does not see it (its release still on the way): the server's key
    // map settles it.
    releaseAtTheServer("TAB");
    EXPECT_EQ(hold->update(false), X11KeyboardHold::Change::released);
    EXPECT_FALSE(hold->holds());
    xcb_flush(connection); // the hold's owner sends what it asked for
    EXPECT_TRUE(display->waitUntil([&] { return client->canGrabKeyboard(); }));
    session.runLoop->advance(1);
    EXPECT_EQ(rechecks, 1) << "no looking again once given up";
}

TEST_F(X11KeyboardHoldAloneTest, AKeyboardAnotherClientHoldsIsRefusedAndLoggedOnce) {
    xcb_grab_keyboard_reply_t* grabbed =
        xcb_grab_keyboard_reply(client->connection(),
                                xcb_grab_keyboard(client->connection(), 0, display->root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    ASSERT_TRUE(grabbed && grabbed->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grabbed);

    EXPECT_EQ(hold->update(true), X11KeyboardHold::Change::refused);
    EXPECT_EQ(hold->update(true), X11KeyboardHold::Change::refused);
    EXPECT_FALSE(hold->holds());
    EXPECT_EQ(session.log->count("the keyboard cannot be held (grab status 1); the shortcuts keep working "
                                 "without it"),
              1u);

    xcb_ungrab_keyboard(client->connection(), XCB_CURRENT_TIME);
    client->keysDownAtServer();
    EXPECT_EQ(hold->update(true), X11KeyboardHold::Change::held);
}

} // namespace
} // namespace wendlo::testing
