#include "X11EventTapFixture.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

// The keyboard's map as the taps read it, when the keyboard changes under them. Each test on a
// display of its own, since it changes the keyboard.
using X11KeymapTest = X11EventTapTest;

// A display of its own: the test changes the keyboard's modifier mapping.
TEST_F(X11KeymapTest, TheGrabsFollowTheModifierMappingWhenItChanges) {
    std::unique_ptr<X11TestDesktop> display;
    ASSERT_NO_FATAL_FAILURE(moveToADisplayOfItsOwn(display));
    // Alt moves from Mod1 to Mod3.
    const std::uint64_t readsBefore = taps->keyboardMapReadsForTesting();
    xcb_connection_t* c = display->connection();
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    ASSERT_TRUE(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    std::vector<xcb_keycode_t> keyCodes(xcb_get_modifier_mapping_keycodes(mapping),
                                        xcb_get_modifier_mapping_keycodes(mapping) + 8 * perModifier);
    std::free(mapping);
    for (int index = 0; index < perModifier; ++index) {
        std::swap(keyCodes[3 * perModifier + index], keyCodes[5 * perModifier + index]);
    }
    ASSERT_TRUE(display->waitUntil([&] {
        xcb_set_modifier_mapping_reply_t* set = xcb_set_modifier_mapping_reply(
            c, xcb_set_modifier_mapping(c, static_cast<std::uint8_t>(perModifier), keyCodes.data()), nullptr);
        const bool done = set && set->status == XCB_MAPPING_STATUS_SUCCESS;
        std::free(set);
        return done;
    }));
    ASSERT_TRUE(runUntil([&] { return taps->keyboardMapReadsForTesting() > readsBefore; }));
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    settle();
    EXPECT_EQ(client->receivedOf({"TAB"}), std::vector<std::string>{});
    TearDown();
}

// A display of its own: the test changes the keyboard layout to one with dead keys.
TEST_F(X11KeymapTest, DeadKeysComposeInTheLaunchersQuery) {
    if (!findProgram("setxkbmap")) {
        GTEST_SKIP() << "setxkbmap is not installed (scripts/install-dependencies installs it)";
    }
    std::unique_ptr<X11TestDesktop> display;
    ASSERT_NO_FATAL_FAILURE(moveToADisplayOfItsOwn(display));
    const std::uint64_t readsBefore = taps->keyboardMapReadsForTesting();
    ASSERT_TRUE(
        runToSuccess({"setxkbmap", "-display", display->displayName(), "-layout", "us", "-variant", "intl"}))
        << "setxkbmap did not set the layout";
    ASSERT_TRUE(runUntil([&] { return taps->keyboardMapReadsForTesting() > readsBefore; }));

    pressHoldAndTap("LALT", "SPCE");
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return launcher->active && taps->holdsKeyboard(); }));
    client->tap("AC11"); // dead_acute
    client->tap("AD03"); // e
    client->press("LFSH");
    client->tap("AE06"); // dead_circumflex
    client->release("LFSH");
    client->tap("AD03");
    client->tap("AC11");
    client->tap("SPCE"); // a dead key and space: the accent itself
    client->tap("ESC");
    ASSERT_TRUE(runUntil([&] { return !launcher->active && !taps->holdsKeyboard(); }));
    EXPECT_EQ(launcher->calls,
              (std::vector<std::string>{"begin", "append \u00e9", "append \u00ea", "append '", "end"}));
    TearDown();
}

} // namespace
} // namespace wendlo::testing
