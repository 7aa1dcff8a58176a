/*
 * Plays short sequences of requests, focus changes, destructions and waiting against
 * X11ActivationSettling on virtual time, and compares what it marked, logged and ran with tables.
 * Each row gets a fresh Sequence, whose run() turns the steps into calls in order. Focus changes
 * and destructions are applied to the model alone, so the settling has to learn of them through
 * the model it was made with. One table covers the check 200 ms after a request, the other the
 * work that waits at most 50 ms, and the last test does both without a run loop.
 */
#include "platform/Logging.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "platform/x11/X11ActivationSettling.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo::testing {
namespace {

// The windows of every sequence: Mail's modal dialog has a dialog of its own, and the clock takes no
// input. The terminal has the focus before each sequence begins.
constexpr xcb_window_t none = XCB_WINDOW_NONE;
constexpr xcb_window_t editor = 101;
constexpr xcb_window_t mail = 102;
constexpr xcb_window_t mailDialog = 103;
constexpr xcb_window_t findDialog = 104;
constexpr xcb_window_t clock = 105;
constexpr xcb_window_t terminal = 106;

// Stands in for the server's answers when the model reads its client list. The dialogs form a
// chain, 104 transient for 103 and 103 for 102, so a row can put the focus one or two levels below
// Mail.
std::optional<X11Client> clientOf(xcb_window_t window) {
    X11Client client;
    client.window = window;
    // The window id doubles as the process id, which makes each window an application of its own;
    // a dialog is tied to Mail by transientFor and not by a shared process.
    client.processIdentifier = ProcessIdentifier(window);
    client.properties.managedState = X11ManagedState::normal;
    if (window == mailDialog) {
        client.properties.type = X11WindowType::dialog;
        client.properties.transientFor = mail;
    } else if (window == findDialog) {
        client.properties.type = X11WindowType::dialog;
        client.properties.transientFor = mailDialog;
    } else if (window == clock) {
        client.properties.inputHint = false;
    }
    return client;
}

// One thing that happens, in order: the program asks for an activation, the window manager moves
// the focus, a window is destroyed, time passes, or work starts waiting for the activation to settle.
struct Step {
    enum class Kind { request, focus, destroy, advance, waitForSettling } kind;
    // Read for request, focus and destroy; advance reads `milliseconds` instead, and
    // waitForSettling reads neither.
    xcb_window_t window = none;
    int milliseconds = 0;
};
Step request(xcb_window_t window) {
    return {Step::Kind::request, window};
}
Step focus(xcb_window_t window) {
    return {Step::Kind::focus, window};
}
Step destroy(xcb_window_t window) {
    return {Step::Kind::destroy, window};
}
Step after(int milliseconds) {
    return {Step::Kind::advance, none, milliseconds};
}
Step waitForSettling() {
    return {Step::Kind::waitForSettling};
}

// The model and the settling over it on a loop of virtual time, with the terminal focused.
struct Sequence {
    // The list is applied before the active window, so the terminal is a known client when it gets
    // the focus. Without a run loop only the settling goes without: `runLoop` still exists, so
    // steps can advance the clock and read it.
    Sequence(bool withRunLoop = true) {
        std::vector<std::uint32_t> list{editor, mail, mailDialog, findDialog, clock, terminal};
        model->applyClientList(list, clientOf);
        model->applyActiveWindow(terminal);
        if (withRunLoop) {
            settling->setRunLoop(runLoop);
        }
    }
    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Kind::request:
                settling->activationRequested(step.window);
                break;
            case Step::Kind::focus:
                model->applyActiveWindow(step.window);
                break;
            case Step::Kind::destroy:
                model->applyDestroyed(step.window);
                break;
            case Step::Kind::advance:
                // Divided by 1000.0 because the loop counts in seconds; an integer division would
                // turn 200 ms into 0.
                runLoop->advance(step.milliseconds / 1000.0);
                break;
            case Step::Kind::waitForSettling:
                // The callback may run inside this call, when there is nothing to wait for; it
                // then records the present time, as in the row that expects {0}.
                settling->whenActivationSettles([this] {
                    // Rounded and not cut off, since a sum of fractions of a second can fall just
                    // short: 19.999 ms has to count as 20.
                    settledAt.push_back(int(std::lround(runLoop->now().secondsSince(start) * 1000)));
                });
                break;
            }
        }
    }
    std::vector<std::string> activationLog() const { return log->texts(LogCategory::windowActivation); }

    // Members are initialised in the order they are declared, and later ones use earlier ones: the
    // sink needs the log, `start` needs the loop, and the settling needs the model and the
    // `marked` list its callback fills.
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink installed{log};
    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    Date start = runLoop->now();
    std::shared_ptr<X11ClientModel> model = std::make_shared<X11ClientModel>();
    std::vector<xcb_window_t> marked;
    std::shared_ptr<X11ActivationSettling> settling =
        X11ActivationSettling::make(model, [this](xcb_window_t window) { marked.push_back(window); });
    std::vector<int> settledAt;
};

// Must match the logged message to the letter, the 200 ms included, as the rows compare whole
// texts.
std::string notActive(xcb_window_t window) {
    return "window " + std::to_string(window) +
           " did not become active within 200 ms; marked as demanding attention";
}

struct CheckRow {
    const char* sequence;
    std::vector<Step> steps;
    std::vector<xcb_window_t> marked;
    std::vector<std::string> log;
    // Counts checks that came due, whether or not they found anything to do: a window destroyed
    // before its check still gives 1, and 199 ms after a request it is still 0.
    std::uint64_t checksDue;
};

// The rows at 199 and 200 ms pin the delay from both sides. Focus on an unrelated window ends the
// check, but focus returning to the terminal, which had it before the request, does not, so the
// editor is still marked. With editor asked for at 0 and mail at 100, both checks have come due by
// 400 ms, hence 2, yet only mail is marked.
const CheckRow checkRows[] = {
    {"the window becomes active in time",
     {request(editor), after(150), focus(editor), after(100)},
     {},
     {},
     1},
    {"the window is still inactive at 200 ms", {request(editor), after(199)}, {}, {}, 0},
    {"the window is still inactive at 200 ms, then marked",
     {request(editor), after(200)},
     {editor},
     {notActive(editor)},
     1},
    {"the focus went to the window's modal dialog",
     {request(mail), focus(mailDialog), after(200)},
     {},
     {},
     1},
    {"the focus went to a dialog of that dialog", {request(mail), focus(findDialog), after(200)}, {}, {}, 1},
    {"the focus stays in the window's modal dialog",
     {focus(mailDialog), request(mail), after(200)},
     {},
     {},
     1},
    {"the focus stays in a dialog of that dialog", {focus(findDialog), request(mail), after(200)}, {}, {}, 1},
    {"the focus went to another window: the check ends",
     {request(editor), after(50), focus(mail), after(200)},
     {},
     {},
     1},
    {"the window had the focus and lost it again",
     {request(editor), focus(editor), focus(mail), after(200)},
     {},
     {},
     1},
    {"the focus was cleared and handed back to the window that had it",
     {request(editor), focus(none), focus(terminal), after(200)},
     {editor},
     {notActive(editor)},
     1},
    {"the window takes no input",
     {request(clock), after(200)},
     {},
     {"window " + std::to_string(clock) + " takes no input; raised without the focus"},
     1},
    {"the window was destroyed before its check", {request(editor), destroy(editor), after(200)}, {}, {}, 1},
    {"the window asked for twice (the window, then its application) has one check",
     {request(editor), after(100), request(editor), after(200)},
     {editor},
     {notActive(editor)},
     1},
    {"a request for another window ends the first check",
     {request(editor), after(100), request(mail), after(300)},
     {mail},
     {notActive(mail)},
     2},
    {"the window that is active already", {focus(editor), request(editor), after(200)}, {}, {}, 1},
};

// A new Sequence for each row keeps the count of due checks and the captured log from carrying
// over.
TEST(X11ActivationSettling, AnActivationIsCheckedOnceItsDelayHasPassed) {
    for (const CheckRow& row : checkRows) {
        SCOPED_TRACE(row.sequence);
        Sequence sequence;
        sequence.run(row.steps);
        EXPECT_EQ(sequence.marked, row.marked);
        EXPECT_EQ(sequence.activationLog(), row.log);
        EXPECT_EQ(sequence.settling->activationChecksDueForTesting(), row.checksDue);
    }
}

struct SettlingRow {
    const char* sequence;
    std::vector<Step> steps;
    std::vector<int> settledAt; // milliseconds after the sequence began
};

// The limit runs from the latest request: editor at 0 and mail at 40 settle at 40 + 50 = 90, not
// at 50. Focus on an unrelated window does not end the wait, so at 10 + 39 = 49 ms nothing has
// run. Steps placed after the expected time would expose a second run as a second entry.
const SettlingRow settlingRows[] = {
    {"nothing was asked for", {waitForSettling()}, {0}},
    {"the window becomes active",
     {request(editor), waitForSettling(), after(20), focus(editor), after(100)},
     {20}},
    {"the focus lands in the window's modal dialog",
     {request(mail), waitForSettling(), after(10), focus(mailDialog)},
     {10}},
    {"another window takes the focus: still waiting",
     {request(editor), waitForSettling(), after(10), focus(mail), after(39)},
     {}},
    {"the window never becomes active",
     {request(clock), waitForSettling(), after(49), after(1), after(100)},
     {50}},
    {"the window is active already", {focus(editor), request(editor), waitForSettling()}, {0}},
    {"a newer request waits its own limit",
     {request(editor), waitForSettling(), after(40), request(mail), after(20), after(30)},
     {90}},
    {"what waited is run once",
     {request(editor), waitForSettling(), focus(editor), focus(mail), focus(editor)},
     {0}},
};

TEST(X11ActivationSettling, WhatWaitsRunsOnceTheWindowIsActiveOrAtTheLimit) {
    for (const SettlingRow& row : settlingRows) {
        SCOPED_TRACE(row.sequence);
        Sequence sequence;
        sequence.run(row.steps);
        EXPECT_EQ(sequence.settledAt, row.settledAt);
    }
}

// Without a run loop (no user input wired yet) nothing is followed: no check, no wait.
TEST(X11ActivationSettling, WithoutARunLoopNothingWaitsAndNothingIsChecked) {
    Sequence sequence(false);
    sequence.run({request(editor), waitForSettling(), after(300)});
    // The single 0 shows the work ran at once; the 300 ms that follow exceed both the wait and the
    // check delay, so anything left pending would have shown up.
    EXPECT_EQ(sequence.settledAt, std::vector<int>{0});
    EXPECT_EQ(sequence.marked, std::vector<xcb_window_t>{});
    EXPECT_EQ(sequence.settling->activationChecksDueForTesting(), 0u);
}

} // namespace
} // namespace wendlo::testing
