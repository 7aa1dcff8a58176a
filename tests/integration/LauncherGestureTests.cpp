/*
 * Opens the launcher on the default desktop, types into it and checks what Return or Escape then
 * does. The parameterised cases compare the overlay line before Return and the complete list of
 * lines Return causes. The other tests look behind the transcript, at the launched process and at
 * the key events that reached applications.
 */
#include "integration/DesktopScenarioTest.h"

#include <gmock/gmock.h>

namespace wendlo::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct LauncherCase {
    const char* name;
    const char* gesture; // opens the launcher and types; Return follows
    const char* shownBeforeReturn;
    std::vector<std::string> returnLines;
};

// Combines the desktop that SetUp starts with a case parameter, so each case begins on a fresh
// default desktop.
class LauncherGestureTest : public DefaultDesktopTest, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherGestureTest, ReturnOpensTheItemTheTypedTextSelected) {
    // The lines of the opening gesture are dropped on purpose; only those caused by Return are
    // compared below.
    act(GetParam().gesture);
    EXPECT_EQ(overlayLine(), GetParam().shownBeforeReturn);
    EXPECT_EQ(act("tap return"), GetParam().returnLines);
    EXPECT_EQ(overlayLine(), "");
}

// One Option+Space searches windows and a second switches to applications. A chosen window leaves
// a recency line for its number, whereas a chosen application leaves a launching line, even when
// it is already running. Calculator ends as a bare name because it shows no window.
INSTANTIATE_TEST_SUITE_P(
    DefaultDesktop, LauncherGestureTest,
    ::testing::Values(
        LauncherCase{"part_of_a_title_brings_that_window",
                     "tap option+space; type notes",
                     "launcher: [Windows] \"notes\" | *Release notes — Safari",
                     {"[overlay] info: dismissed switcher", "dismissed",
                      "[launcher] info: launcher session ended",
                      "[recencytracking] debug: Recorded immediate focus of window 5",
                      "frontmost: Safari — Release notes"}},
        LauncherCase{"a_minimised_window_comes_back_from_the_dock",
                     "tap option+space; type flight",
                     "launcher: [Windows] \"flight\" | *Flight status — Safari",
                     {"[overlay] info: dismissed switcher", "dismissed",
                      "[launcher] info: launcher session ended",
                      "[recencytracking] debug: Recorded immediate focus of window 8",
                      "frontmost: Safari — Flight status"}},
        LauncherCase{"the_second_option_space_launches_an_application",
                     "tap option+space; tap option+space; type calc",
                     "launcher: [Applications] \"calc\" | *Calculator — /Applications",
                     {"[overlay] info: dismissed switcher", "dismissed",
                      "[launcher] info: launcher session ended",
                      "[launcher] info: launching application Calculator", "frontmost: Calculator"}},
        LauncherCase{
            "a_running_application_is_brought_forward",
            "tap option+space; tap option+space; type termi",
            "launcher: [Applications] \"termi\" | *Terminal — /System/Applications/Utilities",
            {"[overlay] info: dismissed switcher", "dismissed", "[launcher] info: launcher session ended",
             "[launcher] info: launching application Terminal", "frontmost: Terminal — zsh — 120×40"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultDesktopTest, TheLaunchedApplicationIsANewProcessOfTheChosenBundle) {
    act("tap option+space; tap option+space; type calc; tap return");
    const auto frontmost = runner().platform().workspace->frontmostApplication();
    ASSERT_TRUE(frontmost.has_value());
    EXPECT_EQ(frontmost->bundlePath, "/Applications/Calculator.app");
    EXPECT_NE(frontmost->processIdentifier, 0);
}

TEST_F(DefaultDesktopTest, EscapeClosesTheLauncherAndNeverReachesTheFocusedApplication) {
    // Events delivered before this point are forgotten, so the check on received events covers
    // this gesture alone.
    eventSystem().clearReceivedEvents();
    act("tap option+space; type x");
    // Neither title contains an x: both windows match through their application's name, Xcode.
    ASSERT_EQ(overlayLine(),
              "launcher: [Windows] \"x\" | *Wendlo — main.cpp — Xcode | Wendlo — Scenario.cpp — Xcode");

    EXPECT_THAT(act("tap escape"), ElementsAre("[overlay] info: dismissed switcher", "dismissed",
                                               "[launcher] info: launcher session ended"));
    EXPECT_EQ(frontmost(), "Safari — Apple — Start Page");
    // Only the Option key's own flag changes went by; every key the launcher took stayed with it.
    EXPECT_THAT(eventSystem().receivedEvents(),
                ::testing::Each(Field(&ApplicationKeyEvent::type, EventTypeCode::flagsChanged)));

    // With the launcher closed, Escape is the application's again.
    act("tap escape");
    // The same key now arrives as a key down with code 53 at process 410, the Safari that was in
    // front when the launcher closed.
    EXPECT_THAT(eventSystem().receivedEvents(),
                Contains(AllOf(
                    Field(&ApplicationKeyEvent::type, EventTypeCode::keyDown),
                    Field(&ApplicationKeyEvent::keyCode, 53),
                    Field(&ApplicationKeyEvent::processIdentifier, std::optional<ProcessIdentifier>(410)))));
    // An Escape that passes through changes nothing on the desktop, so it causes no lines.
    EXPECT_THAT(act("tap escape"), IsEmpty());
}

} // namespace
} // namespace wendlo::testing
