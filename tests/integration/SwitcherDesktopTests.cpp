/*
 * Checks what the switcher lists, and in which order, by running scripts of a person's actions on
 * a simulated desktop. Each test starts a scenario, performs actions such as clicks and key
 * presses, and compares the lines they caused with the expected text. In a "cards:" line the star
 * marks the selected card. Enumeration, recency, activation and the event tap are thus tested
 * together, through the transcript and the simulated clock. Steps build on the ones before them:
 * an expected order follows from every click and switch made earlier in the test.
 */
#include "integration/DesktopScenarioTest.h"

#include <gmock/gmock.h>

namespace wendlo::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// In seconds of the simulated clock: the most that one application that does not answer may cost a
// gesture.
constexpr double messagingTimeout = 0.25;

TEST_F(DefaultDesktopTest, AnApplicationThatDoesNotAnswerCostsItsTimeoutAndOnlyItsOwnWindows) {
    act("press option");
    // Read after Option is down, so the difference covers only the Tab that opens the switcher and
    // enumerates the windows.
    const Date before = now();
    const std::vector<std::string> lines = act("tap tab");
    const double elapsed = now().secondsSince(before);

    // More than zero shows that the wait for the silent application was really charged to the
    // clock; otherwise the upper bound would prove nothing.
    EXPECT_GT(elapsed, 0.0);
    EXPECT_LE(elapsed, messagingTimeout);
    EXPECT_THAT(lines,
                Contains("[windowenumeration] debug: Process 460 exposed no readable Accessibility windows "
                         "(AXError -25204)"));
    EXPECT_THAT(lines,
                Contains("[windowenumeration] debug: Skipped window 7 of process 460: unpaired with any "
                         "Accessibility window"));
    // The window of process 460 is missing while those of the other applications keep their
    // places.
    EXPECT_THAT(
        linesStartingWith(lines, "cards:"),
        ElementsAre("cards: Safari — Apple — Start Page | *Safari — Release notes | Safari — Flight status | "
                    "Xcode — Wendlo — main.cpp | Terminal — zsh — 120×40 | Xcode — Wendlo — Scenario.cpp"));
    // The tap stayed well within its callback budget, so the system left it enabled.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("event tap disabled"))));
    act("release option");
    EXPECT_EQ(frontmost(), "Safari — Release notes");
}

// Two applications that do not answer, each with windows among those of an application that does.
constexpr const char* twoFrozenApplications = R"({
  "applications": [
    { "name": "Wendlo", "processIdentifier": 1, "activationPolicy": "accessory", "isWendlo": true },
    { "name": "Mail", "processIdentifier": 10 },
    { "name": "Stuck", "processIdentifier": 20, "answersAccessibility": false },
    { "name": "Hung", "processIdentifier": 30, "answersAccessibility": false }
  ],
  "windows": [
    { "application": "Mail", "title": "Inbox", "bounds": [0, 30, 800, 600] },
    { "application": "Stuck", "title": "One", "bounds": [20, 40, 800, 600] },
    { "application": "Hung", "title": "Two", "bounds": [40, 50, 800, 600] },
    { "application": "Mail", "title": "Draft", "bounds": [60, 60, 800, 600] },
    { "application": "Stuck", "title": "Three", "bounds": [80, 70, 800, 600] },
    { "application": "Hung", "title": "Four", "bounds": [100, 80, 800, 600] },
    { "application": "Mail", "title": "Sent", "bounds": [120, 90, 800, 600], "state": "minimised" }
  ],
  "frontmost": "Mail"
})";

TEST_F(DesktopScenarioTest, EachApplicationThatDoesNotAnswerCostsOneTimeoutWhateverItsWindows) {
    startDesktop(scenarioFromJson(twoFrozenApplications));
    act("press option");
    const Date before = now();
    const std::vector<std::string> lines = act("tap tab");

    // Two silent applications with two windows each: one time-out per application allows 0.5 s,
    // whereas one per window would take 1 s.
    EXPECT_LE(now().secondsSince(before), 2 * messagingTimeout);
    EXPECT_THAT(linesStartingWith(lines, "cards:"),
                ElementsAre("cards: Mail — Inbox | *Mail — Draft | Mail — Sent"));
    // The complete list in order. Each silent process is given up once, at its first window, and
    // its windows 2 and 5 or 3 and 6 are then skipped as unpaired. Seven entries less four leave
    // the three Mail cards, the minimised one among them.
    EXPECT_THAT(
        linesStartingWith(lines, "[windowenumeration]"),
        ElementsAre(
            "[windowenumeration] debug: Process 20 exposed no readable Accessibility windows (AXError "
            "-25204)",
            "[windowenumeration] debug: Process 20 does not answer Accessibility; skipping its windows "
            "for 30 seconds",
            "[windowenumeration] debug: Process 30 exposed no readable Accessibility windows (AXError "
            "-25204)",
            "[windowenumeration] debug: Process 30 does not answer Accessibility; skipping its windows "
            "for 30 seconds",
            "[windowenumeration] debug: Skipped window 2 of process 20: unpaired with any "
            "Accessibility window",
            "[windowenumeration] debug: Skipped window 3 of process 30: unpaired with any "
            "Accessibility window",
            "[windowenumeration] debug: Skipped window 5 of process 20: unpaired with any "
            "Accessibility window",
            "[windowenumeration] debug: Skipped window 6 of process 30: unpaired with any "
            "Accessibility window",
            "[windowenumeration] debug: Enumerated 3 switchable windows from 7 window list entries "
            "(4 skipped)"));
}

// Fifty applications that do not answer, in front of the one that does: every gesture stays within
// the tap's time-out, so the tap is never disabled and no Tab or Space reaches the application.
TEST_F(DesktopScenarioTest, FiftyApplicationsThatDoNotAnswerNeverDisableTheTapNorLeakAKey) {
    std::string applications =
        R"({ "name": "Wendlo", "processIdentifier": 1, "activationPolicy": "accessory", "isWendlo": true },
           { "name": "Mail", "processIdentifier": 10 })";
    std::string windows;
    // Processes 100 to 149, with one window each. Waiting 0.25 s for all of them in one gesture
    // would take 12.5 s.
    for (int index = 0; index < 50; ++index) {
        const std::string name = "Frozen" + std::to_string(index);
        applications += R"(, { "name": ")" + name + R"(", "processIdentifier": )" +
                        std::to_string(100 + index) + R"(, "answersAccessibility": false })";
        windows +=
            R"({ "application": ")" + name + R"(", "title": "Stuck", "bounds": [20, 40, 800, 600] }, )";
    }
    // Mail's windows come last in the list, behind all fifty others. Each entry before them ends
    // in a comma, so the array needs these two to close it properly.
    windows += R"({ "application": "Mail", "title": "Inbox", "bounds": [0, 30, 800, 600] },
                  { "application": "Mail", "title": "Draft", "bounds": [60, 60, 800, 600] })";
    startDesktop(scenarioFromJson(R"({ "applications": [)" + applications + R"(], "windows": [)" + windows +
                                  R"(], "frontmost": "Mail" })"));
    std::vector<std::string> lines;
    // Each round opens the switcher, moves twice, commits, then opens the launcher and dismisses
    // it. The rounds are repeated because one gesture need not get through all the silent
    // applications; the lines of all rounds are collected and searched together.
    for (int gesture = 0; gesture < 40; ++gesture) {
        for (const std::string& line :
             act("press option; tap tab; tap tab; release option; tap option+space; "
                 "tap escape")) {
            lines.push_back(line);
        }
    }
    EXPECT_THAT(lines, Not(Contains(HasSubstr("event tap disabled"))));
    // These are the key events that got past the tap to an application. A Tab or Space among them
    // would mean that a shortcut had been typed into somebody's window.
    for (const ApplicationKeyEvent& event : eventSystem().receivedEvents()) {
        EXPECT_NE(event.keyCode, VirtualKeyCode::tab);
        EXPECT_NE(event.keyCode, VirtualKeyCode::space);
    }
    EXPECT_THAT(lines, Contains(HasSubstr("cards: Mail — Inbox | *Mail — Draft")))
        << "Mail is listed in the end";
}

TEST_F(DefaultDesktopTest, FocusChangesLearnedThroughNotificationsOrderTheNextSession) {
    // Windows 3, 5 and 6 take the focus in this order. The waits keep the three changes of focus
    // apart.
    act("click Terminal; wait 1; click Safari \"Release notes\"; wait 1; click Xcode \"Wendlo — "
        "Scenario.cpp\"");

    // Nothing has paired these windows with their elements yet: the notifications wait, and the
    // session's enumeration resolves them oldest first, so the latest focus ends in front.
    std::vector<std::string> lines = act("press option; tap tab");
    EXPECT_THAT(linesStartingWith(lines, "[recencytracking]"),
                ElementsAre("[recencytracking] debug: Resolved pending focus observation to window 3",
                            "[recencytracking] debug: Resolved pending focus observation to window 5",
                            "[recencytracking] debug: Resolved pending focus observation to window 6"));
    // The three windows that had the focus lead, latest first; those never focused follow them.
    EXPECT_EQ(overlayLine(),
              "cards: Xcode — Wendlo — Scenario.cpp | *Safari — Release notes | Terminal — zsh — "
              "120×40 | Xcode — Wendlo — main.cpp | Safari — Apple — Start Page | Safari — Flight status");
    act("release option");

    // A window the engine knows moves to the front as its notification arrives.
    lines = act("click Terminal; press option; tap tab");
    EXPECT_THAT(linesStartingWith(lines, "[recencytracking]"), ::testing::IsEmpty());
    EXPECT_EQ(overlayLine(),
              "cards: Terminal — zsh — 120×40 | *Safari — Release notes | Xcode — Wendlo — "
              "Scenario.cpp | Safari — Apple — Start Page | Safari — Flight status | Xcode — Wendlo — "
              "main.cpp");
    act("release option");

    // A quit application takes its windows out of the order.
    EXPECT_THAT(act("quit Xcode"),
                ElementsAre("[recencytracking] debug: Purged 2 windows of terminated process 420"));
    act("press option; tap tab");
    EXPECT_EQ(overlayLine(),
              "cards: Safari — Release notes | *Terminal — zsh — 120×40 | Safari — Apple — Start Page "
              "| Safari — Flight status");
}

// Mail's two windows, a clock face that takes no input, and Notes.
constexpr const char* desktopWithAClock = R"({
  "applications": [
    { "name": "Wendlo", "processIdentifier": 1, "activationPolicy": "accessory", "isWendlo": true },
    { "name": "Mail", "processIdentifier": 10 },
    { "name": "Clock", "processIdentifier": 20 },
    { "name": "Notes", "processIdentifier": 30 }
  ],
  "windows": [
    { "application": "Mail", "title": "Inbox", "bounds": [0, 30, 800, 600] },
    { "application": "Clock", "title": "Clock", "bounds": [900, 30, 160, 160], "acceptsInput": false },
    { "application": "Mail", "title": "Draft", "bounds": [60, 60, 800, 600] },
    { "application": "Notes", "title": "todo", "bounds": [120, 90, 800, 600] }
  ],
  "frontmost": "Mail"
})";

// Choosing a window that never takes the focus does not make it the most recent: the next press
// goes back from the window that still has the focus.
TEST_F(DesktopScenarioTest, AWindowThatNeverTookTheFocusIsNotTheMostRecent) {
    startDesktop(scenarioFromJson(desktopWithAClock));
    // The clicks run from the oldest to the newest, giving Inbox, Draft, Notes. The clock was
    // never clicked and comes last.
    act("click Notes; wait 1; click Mail Draft; wait 1; click Mail Inbox; wait 1");
    act("press option; tap tab");
    ASSERT_EQ(overlayLine(), "cards: Mail — Inbox | *Mail — Draft | Notes — todo | Clock — Clock");
    // The selection stands on Draft, the second card; two more Tabs pass Notes and reach the
    // clock. The wait leaves time for the focus that never arrives.
    std::vector<std::string> lines = act("tap tab; tap tab; release option; wait 1");
    EXPECT_THAT(lines, Contains("frontmost: Clock"));
    EXPECT_THAT(linesStartingWith(lines, "[windowactivation] error"), ::testing::IsEmpty());

    // Nothing focused now: the first card is where the person came from.
    lines = act("press option; tap tab");
    EXPECT_THAT(lines, Contains("[recencytracking] debug: Window 2 did not take the focus; its place in the "
                                "recency stack is restored"));
    EXPECT_EQ(overlayLine(), "cards: *Mail — Inbox | Mail — Draft | Notes — todo | Clock — Clock");
    act("release option");
    EXPECT_EQ(frontmost(), "Mail — Inbox");
}

// Two switches a tenth of a second apart, there and back: both land, and the order says so.
TEST_F(DesktopScenarioTest, TwoQuickSwitchesThereAndBackLeaveTheOrderAsTheFocusWent) {
    startDesktop(scenarioFromJson(desktopWithAClock));
    act("click Notes; wait 1; click Mail Draft; wait 1; click Mail Inbox; wait 1");
    // The first switch has to put Draft ahead of Inbox within a tenth of a second. Only then does
    // the single Tab of the next gesture select Inbox and lead back.
    act("press option; tap tab; release option; wait 0.1");
    EXPECT_EQ(frontmost(), "Mail — Draft");
    act("press option; tap tab; release option; wait 1");
    EXPECT_EQ(frontmost(), "Mail — Inbox");
    act("press option; tap tab");
    // After going there and back the order is the one the clicks had left, with Notes and the
    // clock untouched.
    EXPECT_EQ(overlayLine(), "cards: Mail — Inbox | *Mail — Draft | Notes — todo | Clock — Clock");
}

TEST_F(DefaultDesktopTest, TheApplicationsOwnWindowsNeverAppear) {
    act("click Terminal; click Wendlo Settings");
    // The rest only means something if the program's own window really is the focused one, so the
    // test stops here otherwise.
    ASSERT_EQ(frontmost(), "Wendlo — Settings");

    std::vector<std::string> lines = act("press option; tap tab");
    EXPECT_THAT(lines,
                Contains("[windowenumeration] debug: Skipped window 11 of process 300: owned by the current "
                         "process"));
    EXPECT_THAT(overlayLine(), HasSubstr("Terminal — zsh — 120×40"));
    // Option is still held after Escape, so this also shows that the other switcher key doesn't
    // bring the dismissed overlay back within the same hold.
    act("tap escape; tap grave");
    EXPECT_EQ(overlayLine(), "");
    act("release option; tap option+space");
    // The launcher writes the title before the application and the switcher the other way round,
    // so this text shows which of the two is open.
    EXPECT_THAT(overlayLine(), HasSubstr("zsh — 120×40 — Terminal"));
    // These letters begin "Settings", so the program's own window would match the search if the
    // launcher offered it.
    lines = act("type set");
    for (const std::string& line : lines) {
        EXPECT_THAT(line, Not(HasSubstr("Settings"))) << "the launcher offered its own window";
    }
    // Closes the launcher first, then steps backwards through the switcher, checking the line
    // after every step and not just the last one.
    for (const std::string& line :
         act("tap escape; press option; tap shift+tab; tap shift+tab; tap shift+tab")) {
        EXPECT_THAT(line, Not(HasSubstr("Settings"))) << "the switcher showed its own window";
    }
}

} // namespace
} // namespace wendlo::testing
