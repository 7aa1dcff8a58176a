/*
 * Sends key sequences and checks them from three sides: what the overlay was told, which window
 * was activated and which keys the client received. The tests pump with runUntil() until an
 * expected effect shows, because keys take effect only after a trip through the X server. Before
 * looking at the client's keys they call settle(), since a key that is missing proves nothing
 * while it could still be on its way.
 */
#include "X11EventTapFixture.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

// The whole system: real keys through XTEST into a real focused client, under Xvfb and openbox, with
// the real interceptor and session coordinator over the X11 taps. Each piece's own cases are in its
// file: X11KeymapTests, X11ShortcutGrabsTests, X11FrozenEventQueueTests, X11KeyboardHoldTests.

TEST_F(X11EventTapTest, AltTabOpensTheSwitcherAndReleasingAltCommitsWithoutTheClientSeeingTab) {
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    // Three windows with index 1 selected. Recency order is 1, 3, 2, so releasing Alt activates
    // window 3.
    EXPECT_EQ(overlay->calls, std::vector<std::string>{"presentSwitcher 3 @1"});
    EXPECT_TRUE(taps->holdsKeyboard());

    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    EXPECT_EQ(activation->activated.front().windowIdentifier, 3u);
    // The keyboard is held only for the session, so the hold must be gone once the choice is
    // committed.
    EXPECT_FALSE(taps->holdsKeyboard());
    settle();
    EXPECT_EQ(client->receivedOf({"TAB"}), std::vector<std::string>{});
    EXPECT_TRUE(client->hasReceived("LALT", true)) << "the hold modifier itself is not ours";
}

TEST_F(X11EventTapTest, KeysThatAreNotShortcutsReachTheFocusedClient) {
    client->tap("TAB");
    client->press("LCTL");
    client->tap("TAB"); // Control is not the hold modifier
    client->release("LCTL");
    client->tap("AC01");
    settle();
    // Both Tab taps arrive whole, the plain one and the one under Control, each with its press and
    // its release.
    EXPECT_EQ(client->receivedOf({"TAB", "AC01"}),
              (std::vector<std::string>{"TAB down", "TAB up", "TAB down", "TAB up", "AC01 down", "AC01 up"}));
    EXPECT_EQ(sessionDriver->callCount, 0);
    EXPECT_FALSE(overlay->presented);
}

struct LockCase {
    const char* name;
    std::vector<const char*> lockKeys;
};

// An X key grab matches the exact modifier state, and a lock that is on is part of that state.
// Alt+Tab with NumLock is thus another combination than Alt+Tab alone, and with both locks another
// again.
class X11EventTapLockTest : public X11EventTapTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(X11EventTapLockTest, AltTabWorksWhateverLockIsOn) {
    for (const char* lock : GetParam().lockKeys) {
        client->tap(lock);
    }
    pressHoldAndTap("LALT", "TAB");
    // With Alt still down, the second Tab moves the selection from 1 to 2, which gives the second
    // of the three calls expected below.
    client->tap("TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->calls.size() == 2; }));
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    for (const char* lock : GetParam().lockKeys) {
        client->tap(lock); // off again for the next test
    }
    settle();
    EXPECT_EQ(overlay->calls,
              (std::vector<std::string>{"presentSwitcher 3 @1", "updateSelection 2", "dismiss"}));
    EXPECT_EQ(client->receivedOf({"TAB"}), std::vector<std::string>{});
}

// The last argument turns the case's name into the test's name; GoogleTest allows only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Locks, X11EventTapLockTest,
                         ::testing::Values(LockCase{"NumLock", {"NMLK"}}, LockCase{"CapsLock", {"CAPS"}},
                                           LockCase{"NumLockAndCapsLock", {"NMLK", "CAPS"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11EventTapTest, EscapeDuringASessionCancelsItAndNeverReachesTheClient) {
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    client->tap("ESC");
    ASSERT_TRUE(runUntil([&] { return !overlay->presented; }));
    // Alt goes up after the session was cancelled, so this release must not activate anything.
    client->release("LALT");
    settle();
    EXPECT_TRUE(activation->activated.empty());
    EXPECT_EQ(client->receivedOf({"TAB", "ESC"}), std::vector<std::string>{});
}

TEST_F(X11EventTapTest, AHeldTabStepsOncePerRepeat) {
    // The repeats come from the server, not the client, which presses Tab just once. Without them
    // the wait below would run out with only the first call recorded.
    const std::uint32_t repeatOn = XCB_AUTO_REPEAT_MODE_ON;
    xcb_change_keyboard_control(client->connection(), XCB_KB_AUTO_REPEAT_MODE, &repeatOn);
    client->press("LALT");
    client->press("TAB");
    // The server repeats the held key (after its delay, some 660 ms).
    ASSERT_TRUE(runUntil([&] { return overlay->calls.size() >= 4; }));
    client->release("TAB");
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    settle();
    // The selection opens at 1 of three windows, so the steps go 2, 0, 1 and round again. How many
    // repeats come depends on timing, so the loop compares by remainder: calls 1 and 4 both have
    // to be "updateSelection 2".
    const std::vector<std::string> expectedSteps = {"updateSelection 2", "updateSelection 0",
                                                    "updateSelection 1"};
    // One opening call, at least three steps and the closing dismiss. The loop leaves out the
    // first and the last, which are checked on their own.
    ASSERT_GE(overlay->calls.size(), 5u);
    EXPECT_EQ(overlay->calls.front(), "presentSwitcher 3 @1");
    for (std::size_t index = 1; index + 1 < overlay->calls.size(); ++index) {
        EXPECT_EQ(overlay->calls[index], expectedSteps[(index - 1) % 3]) << index;
    }
    EXPECT_EQ(overlay->calls.back(), "dismiss");
    EXPECT_EQ(client->receivedOf({"TAB"}), std::vector<std::string>{});
}

TEST_F(X11EventTapTest, ShiftAltTabStepsBackwards) {
    client->press("LALT");
    client->press("LFSH");
    client->tap("TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    // Shift goes up first and must neither commit nor move the selection. Stepping back from index
    // 0 wraps to 2, which is window 2, and that one is activated when Alt follows.
    client->release("LFSH");
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    EXPECT_EQ(overlay->calls.front(), "presentSwitcher 3 @2");
    EXPECT_EQ(activation->activated.front().windowIdentifier, 2u);
}

} // namespace
} // namespace wendlo::testing
