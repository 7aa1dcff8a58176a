/*
 * Builds a simulated desktop around the real interceptor and session coordinator, for tests that
 * press keys and look at what comes through. Key events go from the simulated keyboard into the
 * event system, where an installed tap lets the interceptor see them; it drives the coordinator
 * through a counting wrapper and the launcher through a recorder. Tests then read the recorded
 * calls, the counters and the events that the focused application received.
 */
#pragma once

#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedKeyboard.h"
#include "support/FakeSwitcherServices.h"
#include "support/SimulatedSession.h"
#include "switcher/GlobalShortcutInterceptor.h"
#include "switcher/SwitcherSessionCoordinator.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wendlo::testing {

// The launcher as the interceptor sees it: records every call ("begin", "toggle", "append x",
// "delete", "move +1", "commit", "end") and keeps whether it is open and its query. Commit closes it,
// as the real launcher does.
class RecordingLauncherSessionDriver final : public LauncherSessionDriving {
public:
    std::vector<std::string> calls;
    std::string query;
    bool active = false;

    bool isLauncherSessionActive() const override { return active; }
    void beginLauncherSession() override {
        calls.push_back("begin");
        active = true;
        // Starting afresh drops the old query. Commit and end leave it in place, so a test can
        // still read what was typed after the launcher has closed.
        query.clear();
    }
    void toggleLauncherMode() override { calls.push_back("toggle"); }
    void appendToSearchQuery(const std::string& text) override {
        calls.push_back("append " + text);
        query += text;
    }
    void deleteBackwardInSearchQuery() override {
        calls.push_back("delete");
        // pop_back on an empty string is undefined, so a delete with nothing typed is recorded but
        // changes nothing.
        if (!query.empty()) {
            query.pop_back();
        }
    }
    // Keeps the direction and drops the size: a step of 3 is recorded as "move +1", and 0 would be
    // recorded as "move -1".
    void moveLauncherSelection(int step) override { calls.push_back(step > 0 ? "move +1" : "move -1"); }
    void commitLauncherSelection() override {
        calls.push_back("commit");
        active = false;
    }
    void endLauncherSession() override {
        calls.push_back("end");
        active = false;
    }
};

// Forwards to the real session coordinator and counts the calls, so a test can tell which key caused one.
class CountingSessionDriver final : public SwitcherSessionDriving {
public:
    explicit CountingSessionDriver(std::shared_ptr<SwitcherSessionDriving> target)
        : target_(std::move(target)) {}
    // Queries through isSessionActive are not counted. Commits are in both counters, so callCount
    // minus commitCount gives the other calls.
    int callCount = 0;
    int commitCount = 0; // of them, commits

    bool isSessionActive() const override { return target_->isSessionActive(); }
    // The comma operator counts first and then returns the target's own answer, so an attempt that
    // the target answers with false is counted as well.
    bool beginSession(bool reverse) override { return ++callCount, target_->beginSession(reverse); }
    bool beginSameApplicationSession(bool reverse) override {
        return ++callCount, target_->beginSameApplicationSession(reverse);
    }
    void advanceSelection(int step) override { ++callCount, target_->advanceSelection(step); }
    void moveSelection(SwitcherSelectionDirection direction) override {
        ++callCount, target_->moveSelection(direction);
    }
    void commitSession() override { ++callCount, ++commitCount, target_->commitSession(); }
    void cancelSession() override { ++callCount, target_->cancelSession(); }

private:
    std::shared_ptr<SwitcherSessionDriving> target_;
};

// A desktop with one frontmost application ("Editor", process 100) owning windows 1 and 2, a second
// application (process 200) owning window 3, the keyboard, and an interceptor over the real session
// coordinator with fake windows, overlay and activation. The tap is not installed until `install()`.
class InterceptorFixture : public ::testing::Test {
protected:
    static constexpr ProcessIdentifier editor = 100;
    static constexpr ProcessIdentifier browser = 200;

    // The members below are built before this body runs, so the interceptor already exists when
    // the applications launch. Browser stays in the background to leave Editor frontmost.
    InterceptorFixture() {
        session.desktop->launchApplication(application(editor, "Editor"));
        session.desktop->launchApplication(application(browser, "Browser"),
                                           LaunchActivation::staysInBackground);
        session.runLoop->runUntilIdle();
        enumeration->windows = {makeWindow(1, editor, "Editor", "One"),
                                makeWindow(2, editor, "Editor", "Two"),
                                makeWindow(3, browser, "Browser", "Three")};
        // Browser's window 3 stands between Editor's two, so the recency order differs from the
        // enumeration order 1, 2, 3.
        recency->recencyOrder = {1, 3, 2};
    }

    static SimulatedApplication application(ProcessIdentifier processIdentifier, std::string name) {
        SimulatedApplication made;
        made.processIdentifier = processIdentifier;
        made.localizedName = std::move(name);
        return made;
    }

    // A failed assertion returns from this function alone; the calling test is marked as failed
    // but runs on.
    void install() { ASSERT_TRUE(interceptor->installEventTap()); }

    void setPreferences(const std::function<void(SwitcherPreferences&)>& change) {
        SwitcherPreferences changed = preferences->preferences();
        change(changed);
        preferences->setPreferences(changed);
    }

    // The key events of `keyCode` that the focused application received ("down", "repeat", "up").
    std::vector<std::string> receivedKeys(std::int64_t keyCode) const {
        std::vector<std::string> kinds;
        for (const ApplicationKeyEvent& event : events->receivedEvents()) {
            // Modifier keys show up as flagsChanged and are left out; whatever is not a key-up
            // then counts as a repeat or a first key-down.
            if (event.keyCode == keyCode && event.type != EventTypeCode::flagsChanged) {
                kinds.push_back(event.type == EventTypeCode::keyUp ? "up"
                                : event.isAutorepeat               ? "repeat"
                                                                   : "down");
            }
        }
        return kinds;
    }

    // Members are initialized in the order of declaration and destroyed in reverse. The event
    // system needs the desktop, the coordinator needs the fakes, and the interceptor needs nearly
    // everything, so it comes last and goes first.
    SimulatedSession session;
    std::shared_ptr<SimulatedEventSystem> events = std::make_shared<SimulatedEventSystem>(session.desktop);
    SimulatedKeyboard keyboard{events, session.runLoop};
    std::shared_ptr<FakeWindowEnumerationService> enumeration =
        std::make_shared<FakeWindowEnumerationService>();
    std::shared_ptr<FakeRecencyOrdering> recency = std::make_shared<FakeRecencyOrdering>();
    std::shared_ptr<RecordingOverlayPresenter> overlay = std::make_shared<RecordingOverlayPresenter>();
    std::shared_ptr<FakeWindowActivationService> activation = std::make_shared<FakeWindowActivationService>();
    // The lambda holds its own copy of the desktop handle and asks for the frontmost process at
    // each call, so it follows later changes of focus.
    std::shared_ptr<SwitcherSessionCoordinator> coordinator = std::make_shared<SwitcherSessionCoordinator>(
        enumeration, recency, overlay, activation,
        [desktop = session.desktop] { return desktop->frontmostProcessIdentifier(); });
    std::shared_ptr<CountingSessionDriver> sessionDriver =
        std::make_shared<CountingSessionDriver>(coordinator);
    std::shared_ptr<RecordingLauncherSessionDriver> launcher =
        std::make_shared<RecordingLauncherSessionDriver>();
    std::shared_ptr<FakePreferencesProvider> preferences = std::make_shared<FakePreferencesProvider>();
    std::unique_ptr<GlobalShortcutInterceptor> interceptor = std::make_unique<GlobalShortcutInterceptor>(
        sessionDriver, launcher, preferences, events, session.runLoop, session.workspace,
        session.distributedCenter);
};

} // namespace wendlo::testing
