#include "X11EventTapFixture.h"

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

} // namespace
} // namespace wendlo::testing
