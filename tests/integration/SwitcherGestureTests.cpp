/*
 * Plays scripted keyboard and mouse gestures against a simulated desktop and compares the lines
 * that come back, which give the overlay's cards, its dismissal and the frontmost window. The
 * table-driven test runs a setup script, then one complete gesture, and checks the last selection
 * shown and the window that ends up in front. The separate tests split a gesture over several
 * act() calls, so that they can look at the overlay while option is still down. Desktop and
 * interaction state carry over from one call to the next, which makes the order of the calls part
 * of each scenario.
 */
#include "integration/DesktopScenarioTest.h"

#include <gmock/gmock.h>

namespace wendlo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// On the default desktop the user has just clicked Xcode's front window and then Terminal's, so the
// recency order starts Terminal, Xcode; Safari, whose application was active first, follows.
constexpr const char* clickedXcodeThenTerminal = "click Xcode; click Terminal";

struct GestureCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and made
    // of letters, digits and underscores.
    const char* name;
    const char* setup;
    const char* gesture;
    // The asterisk marks the selected card, and the cards stand in recency order with the current
    // window first.
    const char* lastCards; // the overlay as last shown during the gesture
    const char* frontmost; // afterwards
};

// The fixture already brings in the googletest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class SwitcherGestureTest : public DefaultDesktopTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(SwitcherGestureTest, BringsTheSelectedWindowToTheFront) {
    act(GetParam().setup);
    const std::vector<std::string> lines = act(GetParam().gesture);

    const std::vector<std::string> cards = linesStartingWith(lines, "cards:");
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back(), GetParam().lastCards);
    // Exactly one dismissal per gesture. The overlay's own log line also contains the word but
    // starts with "[overlay]", so the prefix filter leaves it out.
    EXPECT_THAT(linesStartingWith(lines, "dismissed"), ElementsAre("dismissed"));
    EXPECT_EQ(frontmost(), GetParam().frontmost);
    EXPECT_EQ(overlayLine(), "");
}

// Six windows are on the cards for tab, counted from 0: one tab selects card 1, a second card 2,
// and shift+tab as the first key goes straight to card 5. Tab followed by two shift+tabs runs 1,
// 0, 5. Holding tab for 0.55 seconds ends on card 2, so the press and a single repeat have
// counted. Grave lists just the frontmost application's two windows, where a second tap wraps from
// card 1 to card 0.
INSTANTIATE_TEST_SUITE_P(
    DefaultDesktop, SwitcherGestureTest,
    ::testing::Values(
        GestureCase{
            "option_tab_brings_the_previous_window", clickedXcodeThenTerminal,
            "press option; tap tab; release option",
            "cards: Terminal — zsh — 120×40 | *Xcode — Wendlo — main.cpp | Safari — Apple — Start Page | "
            "Safari — Release notes | Xcode — Wendlo — Scenario.cpp | Safari — Flight status",
            "Xcode — Wendlo — main.cpp"},
        GestureCase{
            "option_tab_tab_brings_the_one_before", clickedXcodeThenTerminal,
            "press option; tap tab; tap tab; release option",
            "cards: Terminal — zsh — 120×40 | Xcode — Wendlo — main.cpp | *Safari — Apple — Start Page | "
            "Safari — Release notes | Xcode — Wendlo — Scenario.cpp | Safari — Flight status",
            "Safari — Apple — Start Page"},
        GestureCase{
            "shift_option_tab_brings_the_least_recent", clickedXcodeThenTerminal,
            "press option; tap shift+tab; release option",
            "cards: Terminal — zsh — 120×40 | Xcode — Wendlo — main.cpp | Safari — Apple — Start Page | "
            "Safari — Release notes | Xcode — Wendlo — Scenario.cpp | *Safari — Flight status",
            "Safari — Flight status"},
        GestureCase{
            "shift_tab_steps_back_with_wrap_around", clickedXcodeThenTerminal,
            "press option; tap tab; tap shift+tab; tap shift+tab; release option",
            "cards: Terminal — zsh — 120×40 | Xcode — Wendlo — main.cpp | Safari — Apple — Start Page | "
            "Safari — Release notes | Xcode — Wendlo — Scenario.cpp | *Safari — Flight status",
            "Safari — Flight status"},
        GestureCase{
            "a_held_tab_steps_once_per_repeat", clickedXcodeThenTerminal,
            "press option; hold tab 0.55; release option",
            "cards: Terminal — zsh — 120×40 | Xcode — Wendlo — main.cpp | *Safari — Apple — Start Page | "
            "Safari — Release notes | Xcode — Wendlo — Scenario.cpp | Safari — Flight status",
            "Safari — Apple — Start Page"},
        GestureCase{"option_grave_cycles_the_frontmost_applications_windows", "click Terminal; click Xcode",
                    "press option; tap grave; release option",
                    "cards: Xcode — Wendlo — main.cpp | *Xcode — Wendlo — Scenario.cpp",
                    "Xcode — Wendlo — Scenario.cpp"},
        GestureCase{"option_grave_grave_wraps_to_the_current_window", "click Terminal; click Xcode",
                    "press option; tap grave; tap grave; release option",
                    "cards: *Xcode — Wendlo — main.cpp | Xcode — Wendlo — Scenario.cpp",
                    "Xcode — Wendlo — main.cpp"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultDesktopTest, EscapeCancelsWithoutActivatingAndANewTabReopens) {
    act(clickedXcodeThenTerminal);
    act("press option; tap tab; tap tab");
    // Forgets what the setup and the earlier taps left behind, so that the empty list below speaks
    // for escape alone.
    eventSystem().clearReceivedEvents();

    EXPECT_THAT(act("tap escape"), ElementsAre("[overlay] info: dismissed switcher", "dismissed"));
    EXPECT_EQ(frontmost(), "Terminal — zsh — 120×40");
    EXPECT_THAT(eventSystem().receivedEvents(), IsEmpty());

    // Option has been down since the first gesture, so a tab is enough to open the switcher again.
    // The selection is card 1, as in a fresh session, and does not go on from card 2, where the
    // cancelled one stood.
    const std::vector<std::string> reopened = linesStartingWith(act("tap tab"), "cards:");
    EXPECT_THAT(reopened,
                ElementsAre("cards: Terminal — zsh — 120×40 | *Xcode — Wendlo — main.cpp | Safari — "
                            "Apple — Start Page | Safari — Release notes | Xcode — Wendlo — Scenario.cpp "
                            "| Safari — Flight status"));
    act("release option");
    EXPECT_EQ(frontmost(), "Xcode — Wendlo — main.cpp");
}

TEST_F(DefaultDesktopTest, AMinimisedWindowIsRestoredFromTheDock) {
    const WindowIdentifier flightStatus = windowTitled("Flight status").windowIdentifier;
    // Without this check the test could pass on a window that had not been minimised in the first
    // place.
    ASSERT_TRUE(desktop().window(flightStatus)->isMinimized);

    // No window has been clicked here, so the cards follow the desktop's initial order, unlike in
    // the tests above. The first shift+tab selects card 5; three more lead over 4 and 3 to card 2,
    // the minimised window.
    act("press option; tap shift+tab");
    EXPECT_EQ(overlayLine(),
              "cards: Safari — Apple — Start Page | Safari — Release notes | Safari — Flight status "
              "| Xcode — Wendlo — main.cpp | Terminal — zsh — 120×40 | *Xcode — Wendlo — Scenario.cpp");
    act("tap shift+tab; tap shift+tab; tap shift+tab");
    EXPECT_EQ(overlayLine(),
              "cards: Safari — Apple — Start Page | Safari — Release notes | *Safari — Flight status "
              "| Xcode — Wendlo — main.cpp | Terminal — zsh — 120×40 | Xcode — Wendlo — Scenario.cpp");

    // The list is exact and ordered: the overlay goes away before the focus is recorded and the
    // window comes to the front.
    EXPECT_THAT(act("release option"),
                ElementsAre("[overlay] info: dismissed switcher", "dismissed",
                            "[recencytracking] debug: Recorded immediate focus of window 8",
                            "frontmost: Safari — Flight status"));
    EXPECT_FALSE(desktop().window(flightStatus)->isMinimized);
    EXPECT_EQ(desktop().focusedWindowIdentifier(), flightStatus);
}

TEST_F(DefaultDesktopTest, AScreenLockDuringASessionActivatesNothing) {
    act(clickedXcodeThenTerminal);
    act("press option; tap tab; tap tab");

    EXPECT_THAT(
        act("lock-screen"),
        ElementsAre("[overlay] info: dismissed switcher", "dismissed",
                    "[shortcutinterception] info: interaction state reset (com.apple.screenIsLocked)"));
    // The lock has already ended the session, so letting go of option must not activate the card
    // that was selected, Safari's start page.
    EXPECT_THAT(act("release option"), IsEmpty());
    EXPECT_EQ(frontmost(), "Terminal — zsh — 120×40");

    // The interaction starts afresh once the user is back.
    act("press option; tap tab; release option");
    EXPECT_EQ(frontmost(), "Xcode — Wendlo — main.cpp");
}

} // namespace
} // namespace wendlo::testing
