/*
 * Plays real key gestures on an X display and checks what the window manager, the engine's session
 * model and its log make of them. The base fixture starts clients with known windows, launches the
 * application delegate over the platform's services and opens a keyboard client; the derived
 * fixtures add a desktop entry to launch, a different window manager or helpers that judge
 * activations. A test usually fixes the recency order with `focusInOrder`, sends keys, then waits
 * with `runUntil`, because keys, engine and window manager answer one another asynchronously.
 * Where a test counts activation checks, it reads the counter before the gesture commits and looks
 * for marks and errors after the wait.
 */
#include "KeyboardTestClient.h"
#include "RootRequestListener.h"
#include "X11EngineTest.h"
#include "app/WendloApplicationDelegate.h"
#include "app/X11KeyboardBinding.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/posix/DesktopEntry.h"
#include "windows/AccessibilityWindowEnumerationService.h"

#include <QColor>
#include <QImage>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <unistd.h>

namespace wendlo::testing {
namespace {

// The whole engine on the private desktop: real clients, real keys through XTEST, the real grabs, the
// Qt overlay (drawn offscreen), and the window manager's _NET_ACTIVE_WINDOW as the outcome. The
// preferences are kept in memory.
class X11SwitchingTest : public X11EngineTest {
protected:
    // Clients come first, then the engine, then the keyboard: the delegate starts on a desktop
    // whose four windows are already in the model, and no key can be sent before the event tap
    // exists.
    void SetUp() override {
        X11EngineTest::SetUp();
        // A skip or a fatal assertion in the base set-up returns from that function alone, so
        // control comes back here and has to be stopped by hand before the desktop is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // One process with two windows gives the same-application gesture something to move
        // between; the other two clients have one window each.
        const pid_t mail = desktop->startClient(
            {"--class", "mail", "Mail", "--window", "--title", "Inbox", "--window", "--title", "Draft"});
        const pid_t terminal =
            desktop->startClient({"--class", "term", "Terminal", "--window", "--title", "shell"});
        const pid_t notes =
            desktop->startClient({"--class", "notes", "Notes", "--window", "--title", "todo"});
        // The window ids are read below only after the window manager has taken charge of the
        // clients, since they are indexed without a check of the list's size.
        for (const pid_t client : {mail, terminal, notes}) {
            ASSERT_TRUE(desktop->waitUntilManaged(client));
        }
        inbox = desktop->windowsOf(mail)[0];
        draft = desktop->windowsOf(mail)[1];
        shell = desktop->windowsOf(terminal)[0];
        todo = desktop->windowsOf(notes)[0];
        ASSERT_TRUE(waitForModel({inbox, draft, shell, todo}));

        // The sink is in place before the delegate is made, so the records of its start are kept
        // as well.
        logScope_ = std::make_unique<ScopedLogSink>(log_);
        // A copy, so that replacing the overlay factory leaves the platform's own set of services
        // as it was.
        PlatformServices services = platform->services;
        // The Qt panel without the desktop's native mapping: its windows are offscreen here.
        services.overlayPanelFactory = qtOverlayPanelFactory(services.workspace);
        delegate = WendloApplicationDelegate::make(services);
        // Bound before the launch finishes, so the keyboard path is complete by the time the
        // delegate starts working.
        keyboardBinding = bindKeyboardToEngine(platform->eventTaps, *delegate);
        delegate->applicationDidFinishLaunching();
        // Without an event tap no key would reach the engine; stopping here gives one clear
        // failure instead of a gesture that times out.
        ASSERT_TRUE(delegate->globalShortcutInterceptor()->eventTap());
        keys = std::make_unique<KeyboardTestClient>(desktop->displayName(), KeyboardTestClient::Window::none);
        ASSERT_TRUE(keys->isReady());
        // A window list of the tests' own, built on the same platform parts, so that a test can
        // read the switchable windows without opening a session.
        enumeration = std::make_unique<AccessibilityWindowEnumerationService>(
            platform->windowServer, platform->accessibility, platform->workspace,
            ProcessIdentifier(::getpid()), platform->runLoop->clock());
    }

    // Runs even when the set-up stopped half way, so members may still be null. The log is printed
    // while the failure is known, the delegate is told to terminate before anything it works with
    // is released, and the base comes last because the platform and the desktop are used until
    // then.
    void TearDown() override {
        if (HasFailure()) {
            for (const LogRecord& record : log_->records()) {
                if (record.category != LogCategory::windowEnumeration) {
                    std::cerr << record.category << " " << logLevelName(record.level) << " " << record.text
                              << "\n";
                }
            }
        }
        // Ends the capture before the shutdown, whose records are therefore not kept; those
        // already recorded stay in `log_`.
        logScope_.reset();
        // Null when the set-up was skipped or failed before the delegate was made.
        if (delegate) {
            delegate->applicationWillTerminate();
        }
        keyboardBinding.reset();
        delegate.reset();
        keys.reset();
        enumeration.reset();
        X11EngineTest::TearDown();
    }

    // Focus moves as a click would move it, oldest first; the tracker hears of each.
    void focusInOrder(const std::vector<xcb_window_t>& windows) {
        for (const xcb_window_t window : windows) {
            desktop->activate(window);
            // The session's own view of the focus too: the ordering can show the window first before
            // its activation has reached the session, which would then arrive in the middle of a gesture.
            ASSERT_TRUE(runUntil([&] {
                // Enumerated anew on every turn of the wait, because the order is computed from
                // the windows that are listed at that moment.
                const auto ordered =
                    delegate->recencyTracker()->orderedByRecency(enumeration->enumerateSwitchableWindows());
                // Both conditions have to hold in the same turn; the empty check protects
                // `front()`.
                return platform->session->activeWindow() == window && !ordered.empty() &&
                       ordered.front().windowIdentifier == window;
            })) << desktop->title(window)
                << " never came first; active: " << desktop->title(desktop->activeWindow());
        }
    }

    // Asks the desktop, not the engine's session, so the engine cannot pass by merely believing
    // that its request succeeded. False means the wait ended first.
    bool becomesActive(xcb_window_t window) {
        return runUntil([&] { return desktop->activeWindow() == window; });
    }

    // The engine's log, shown when a test fails.
    std::shared_ptr<RecordingLogSink> log_ = std::make_shared<RecordingLogSink>();
    // Installs `log_` as the sink for as long as it lives; null outside the span between set-up
    // and tear-down.
    std::unique_ptr<ScopedLogSink> logScope_;
    // The window ids differ from run to run; zero, which is no window, until the set-up has read
    // them.
    xcb_window_t inbox = 0, draft = 0, shell = 0, todo = 0;
    std::shared_ptr<WendloApplicationDelegate> delegate;
    // Connects the event taps to the delegate, which it was given by reference, so it is reset
    // before the delegate is.
    Subscription keyboardBinding;
    std::unique_ptr<KeyboardTestClient> keys;
    std::unique_ptr<AccessibilityWindowEnumerationService> enumeration;
};

// One row of the gesture table. The name becomes part of the test's name, so it must be unique and
// made of letters and digits, and the title must be one of the four windows of the fixture.
struct Gesture {
    const char* name;
    std::vector<std::pair<bool, const char*>> keys; // pressed?, XKB key name
    const char* expectedTitle;
};

class X11SwitchingGestureTest : public X11SwitchingTest, public ::testing::WithParamInterface<Gesture> {};

// Recency after the set-up: Inbox (active), shell, Draft, todo.
TEST_P(X11SwitchingGestureTest, TheGestureBringsItsWindowToTheFront) {
    focusInOrder({todo, draft, shell, inbox});
    // The keys go out back to back with no wait for the overlay, as in a fast gesture, so the
    // outcome must not depend on the session having been seen open between two keys.
    for (const auto& [pressed, keyName] : GetParam().keys) {
        pressed ? keys->press(keyName) : keys->release(keyName);
    }
    // The table is built before any window exists and can name windows only by title; here the
    // titles are turned into this run's ids. An unknown title makes `at` throw, which fails the
    // test.
    const std::map<std::string, xcb_window_t> byTitle = {
        {"Inbox", inbox}, {"Draft", draft}, {"shell", shell}, {"todo", todo}};
    const xcb_window_t expected = byTitle.at(GetParam().expectedTitle);
    EXPECT_TRUE(becomesActive(expected)) << "active: " << desktop->title(desktop->activeWindow());
    // The keyboard has to be given back after the gesture, or the other clients would get no keys.
    EXPECT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
}

constexpr bool down = true;
constexpr bool up = false;

INSTANTIATE_TEST_SUITE_P(
    Gestures, X11SwitchingGestureTest,
    ::testing::Values(
        Gesture{
            "AltTabToThePreviousWindow", {{down, "LALT"}, {down, "TAB"}, {up, "TAB"}, {up, "LALT"}}, "shell"},
        Gesture{"TabTab",
                {{down, "LALT"}, {down, "TAB"}, {up, "TAB"}, {down, "TAB"}, {up, "TAB"}, {up, "LALT"}},
                "Draft"},
        Gesture{"ShiftAltTabToTheLast",
                {{down, "LALT"}, {down, "LFSH"}, {down, "TAB"}, {up, "TAB"}, {up, "LFSH"}, {up, "LALT"}},
                "todo"},
        Gesture{"AltGraveWithinTheFrontmostApplication",
                {{down, "LALT"}, {down, "TLDE"}, {up, "TLDE"}, {up, "LALT"}},
                "Draft"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11SwitchingTest, EscapeCancelsAndTheActiveWindowStays) {
    focusInOrder({todo, draft, shell, inbox});
    keys->press("LALT");
    keys->tap("TAB");
    // Escape must meet an open session; sent earlier, it might test nothing but a key that nobody
    // handles.
    ASSERT_TRUE(runUntil([&] { return delegate->switcherSessionCoordinator()->isSessionActive(); }));
    keys->tap("ESC");
    // The session has to close while Alt is still down, which shows that Escape closed it and not
    // the release that follows.
    ASSERT_TRUE(runUntil([&] { return !delegate->switcherSessionCoordinator()->isSessionActive(); }));
    keys->release("LALT");
    // That nothing happens cannot be waited for, so the end of the keyboard grab serves as the
    // sign that the gesture is over; after it the active window is compared once.
    ASSERT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
    EXPECT_EQ(desktop->activeWindow(), inbox);
}

TEST_F(X11SwitchingTest, ControlAsTheHoldModifierIsGrabbedAsSoonAsThePreferencesSayIt) {
    focusInOrder({todo, draft, shell, inbox});
    // Read, changed in one field and written back whole, so the other preferences keep their
    // values.
    SwitcherPreferences preferences = delegate->preferencesStore()->preferences();
    preferences.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    delegate->preferencesStore()->setPreferences(preferences);
    // No loop is run between storing the preference and this press, so the grab for Control has to
    // be in place when `setPreferences` returns.
    keys->press("LCTL");
    keys->tap("TAB");
    keys->release("LCTL");
    EXPECT_TRUE(becomesActive(shell));
}

TEST_F(X11SwitchingTest, TheActivationCarriesTheTimeOfTheKeyThatCommitted) {
    focusInOrder({todo, draft, shell, inbox});
    // Opened before the gesture, because a listener hears nothing that was sent before it
    // connected, and after the focus set-up, whose own activations are not under test.
    RootRequestListener listener(desktop->displayName());
    keys->press("LALT");
    keys->tap("TAB");
    keys->release("LALT");
    ASSERT_TRUE(becomesActive(shell));
    const xcb_atom_t activeWindow = desktop->atom("_NET_ACTIVE_WINDOW");
    std::vector<xcb_client_message_event_t> requests;
    // The listener has its own connection, so the request may be read later than the activation
    // that it caused.
    ASSERT_TRUE(runUntil([&] {
        requests = listener.messages(activeWindow);
        return !requests.empty();
    }));
    // The latest request is the one this gesture made.
    const xcb_client_message_event_t& request = requests.back();
    EXPECT_EQ(request.window, shell);
    // In a _NET_ACTIVE_WINDOW message the first value names the source of the request, 1 for an
    // application and 2 for a pager, and the second carries the time of the user's action.
    EXPECT_EQ(request.data.data32[0], 2u) << "as a pager asks";
    const xcb_timestamp_t keyTime = platform->eventTaps->lastEventTime();
    // XCB_CURRENT_TIME is zero, which would tell the window manager nothing about when the user
    // acted.
    EXPECT_NE(request.data.data32[1], xcb_timestamp_t{XCB_CURRENT_TIME});
    // Together with the next check this accepts a span of one second up to the last key event:
    // with that event at 50000, times from 49000 to 50000 pass. The 1000 is added on the left
    // because subtracting it from a small unsigned time would wrap round.
    EXPECT_LE(request.data.data32[1], keyTime);
    EXPECT_GE(request.data.data32[1] + 1000, keyTime) << "the time of this gesture's keys";
}

TEST_F(X11SwitchingTest, AWindowThatDoesNotBecomeActiveIsMarkedAsDemandingAttention) {
    focusInOrder({todo, draft, shell, inbox});
    // From now on the shell asks to be offered the focus (WM_TAKE_FOCUS) but never takes it: the
    // window manager offers, and the window stays inactive.
    const std::uint32_t hints[9] = {1u, 0u, 1u, 0, 0, 0, 0, 0, 0};
    // In WM_HINTS the first value holds the flags, and 1 declares just the input field valid; the
    // second value, 0, is that field and says the window does not expect to be given the focus.
    // The remaining values are not flagged and so do not count.
    xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, shell, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    const xcb_atom_t takeFocus = desktop->atom("WM_TAKE_FOCUS");
    // Replaces the whole protocol list with this one entry. Input off together with WM_TAKE_FOCUS
    // means the window is to be told of the focus and to take it by itself.
    xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, shell, desktop->atom("WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &takeFocus);
    // The keys travel on another connection, so nothing orders them after these changes; requests
    // left in the buffer could reach the server after the gesture.
    xcb_flush(desktop->connection());
    keys->press("LALT");
    keys->tap("TAB");
    keys->release("LALT");
    const xcb_atom_t demandsAttention = desktop->atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    const xcb_atom_t state = desktop->atom("_NET_WM_STATE");
    // The mark appears only after the engine has given up waiting, so the property is read again
    // on each turn. The reply is allocated for the caller and freed on each turn; freeing a null
    // reply does nothing.
    ASSERT_TRUE(runUntil([&] {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            desktop->connection(),
            xcb_get_property(desktop->connection(), 0, shell, state, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool marked = false;
        // A window without the property answers with format 0, which counts as unmarked.
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes and an atom takes four, so a reply of 8 bytes holds two
            // atoms.
            marked = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, demandsAttention) !=
                     atoms + xcb_get_property_value_length(reply) / 4;
        }
        std::free(reply);
        return marked;
    }));
    EXPECT_NE(desktop->activeWindow(), shell);
    // Compares the text of the record, including its limit of 200 ms, so a change to either in the
    // engine has to be made here too.
    EXPECT_TRUE(log_->contains(LogCategory::windowActivation, LogLevel::error,
                               "window " + std::to_string(shell) +
                                   " did not become active within 200 ms; marked as demanding attention"));
}

TEST_F(X11SwitchingTest, WhatWaitsForAnActivationRunsOnceTheWindowIsActiveOrAfterTheLimit) {
    focusInOrder({todo, draft, shell, inbox});
    X11Session& session = *platform->session;
    bool ran = false;
    // With no activation pending the callback has to run inside the call itself, which is why
    // `ran` is checked with no loop in between.
    session.whenActivationSettles([&] { ran = true; });
    EXPECT_TRUE(ran) << "nothing was waiting";

    ran = false;
    xcb_window_t activeWhenRun = XCB_WINDOW_NONE;
    // Request and registration follow each other without a turn of the loop, so the session cannot
    // have heard an answer yet and the callback has to be held back.
    session.requestActivation(shell);
    session.whenActivationSettles([&] {
        ran = true;
        // Recorded inside the callback, to show which window was active at that very moment and
        // not some time later.
        activeWhenRun = session.activeWindow();
    });
    EXPECT_FALSE(ran) << "the window manager has not answered yet";
    ASSERT_TRUE(runUntil([&] { return ran; }));
    EXPECT_EQ(activeWhenRun, shell);

    // A window that takes no input never becomes active: the wait ends at its limit all the same.
    const std::uint32_t hints[9] = {1u, 0u, 1u, 0, 0, 0, 0, 0, 0};
    // Flag 1 with the input field at 0, as for a window that is not to be given the focus.
    xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, todo, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(desktop->connection());
    ran = false;
    session.requestActivation(todo);
    // Whoever waits on an activation must be released even if it fails, or the work queued behind
    // it would never run.
    session.whenActivationSettles([&] { ran = true; });
    ASSERT_TRUE(runUntil([&] { return ran; }));
    EXPECT_NE(session.activeWindow(), todo);
}

// Typed as a user types: each lower-case letter its key of a US layout, pressed and released.
void typeText(KeyboardTestClient& keys, const std::string& text) {
    // Each row holds its letters in the order of the keys, so a letter's position gives its
    // column. Characters found in no row, such as spaces, digits and capitals, are passed over
    // without a key.
    static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const char* rowNames[] = {"AD", "AC", "AB"};
    for (const char letter : text) {
        for (int row = 0; row < 3; ++row) {
            if (const auto column = rows[row].find(letter); column != std::string::npos) {
                // XKB names a key by its row and a two-digit column counted from one: 'd' is at
                // position 2 of the second row and becomes AC03, while 'p' at position 9 of the
                // first becomes AD10, with no zero added.
                const std::string keyName =
                    rowNames[row] + std::string(column < 9 ? "0" : "") + std::to_string(column + 1);
                keys.tap(keyName.c_str());
            }
        }
    }
}

TEST_F(X11SwitchingTest, TheLauncherActivatesTheWindowWhoseTitleWasTyped) {
    focusInOrder({todo, draft, shell, inbox});
    keys->press("LALT");
    keys->tap("SPCE");
    // Releasing Alt does not end the launcher as it ends a switcher gesture: the session is
    // expected to be open afterwards, and the letters are typed without a modifier.
    keys->release("LALT");
    const auto& launcher = delegate->launcherSessionCoordinator();
    // Letters sent before the session is open might miss the query.
    ASSERT_TRUE(runUntil([&] { return launcher->isLauncherSessionActive(); }));
    typeText(*keys, "draf");
    // Results are read only when the whole text has arrived, since those for a shorter query could
    // have another item in front.
    ASSERT_TRUE(runUntil([&] { return launcher->searchQuery() == "draf"; })) << launcher->searchQuery();
    // Fatal, because `front()` needs at least one item.
    ASSERT_FALSE(launcher->visibleItems().empty());
    EXPECT_EQ(launcher->visibleItems().front().title, "Draft");
    keys->tap("RTRN");
    EXPECT_TRUE(becomesActive(draft)) << "active: " << desktop->title(desktop->activeWindow());
    EXPECT_FALSE(launcher->isLauncherSessionActive());
    EXPECT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
}

// The installed applications are those of a data folder of the test's own, holding one entry that
// starts the test client on the test display.
class X11LauncherApplicationsTest : public X11SwitchingTest {
protected:
    // Written into the entry's command line and later used to find the window, so both have to be
    // the same text.
    static constexpr const char* launchedTitle = "viewed";

    // The entry and the environment are prepared before the base set-up, so the platform and the
    // delegate start with this data folder in force.
    void SetUp() override {
        std::string whyNot;
        // Asked for ahead of the base set-up because the entry's command needs the display name;
        // without a server the test is skipped before a folder is made or a variable changed.
        X11TestDesktop* shared = X11TestDesktop::shared(whyNot);
        if (!shared) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        // `mkdtemp` writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/wendlo-launcher-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dataFolder_ = pattern;
        // Desktop entries are looked up in the `applications` folder below a data directory.
        std::filesystem::create_directories(dataFolder_ / "applications");
        std::string exec;
        // Starting through `env` sets DISPLAY for the launched program itself, so it opens on the
        // test display whatever the environment of this process says.
        for (const std::string& argument :
             {std::string("/usr/bin/env"), "DISPLAY=" + shared->displayName(),
              std::string(X11TestDesktop::testClientPath()), std::string("--class"), std::string("viewer"),
              std::string("Viewer"), std::string("--window"), std::string("--title"),
              std::string(launchedTitle)}) {
            // Two layers of escaping are needed, in this order: each argument is quoted for the
            // Exec syntax here, and the joined line is then escaped as a string value of the entry
            // file.
            exec += (exec.empty() ? "" : " ") + quoteExecArgument(argument);
        }
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anything can read it.
        std::ofstream(dataFolder_ / "applications" / "wendlo-test-viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec="
            << escapeDesktopEntryString(exec) << "\n";
        // Both variables point to the one folder, which keeps the applications installed on the
        // machine out of the results; the test relies on finding exactly one item.
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            // The old value is copied before the variable is replaced, since the pointer from
            // `getenv` may not survive that. An unset variable is kept as no value, which differs
            // from an empty one.
            savedEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::setenv(name, dataFolder_.c_str(), 1);
        }
        X11SwitchingTest::SetUp();
    }

    void TearDown() override {
        // The id stays -1 until the test has found the program, and `kill` with -1 would signal
        // every process that this one may signal.
        if (launched_ > 0) {
            // Started by the engine on this test's behalf: stopped by this test, by its id.
            const xcb_window_t window = launchedWindow_;
            ::kill(launched_, SIGTERM);
            // The window has to be gone before the base tears down, so that it is not left on the
            // desktop for a later test.
            EXPECT_TRUE(desktop->waitUntil([&] {
                const std::vector<xcb_window_t> clients = desktop->clientList();
                return std::find(clients.begin(), clients.end(), window) == clients.end();
            }));
        }
        // The engine is shut down while the folder and the variables still stand; they are taken
        // back only after it.
        X11SwitchingTest::TearDown();
        for (const auto& [name, value] : savedEnvironment_) {
            // A variable that had no value before is removed again instead of being set to an
            // empty string.
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        // With an error code `remove_all` does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder_, ignored);
    }

    std::filesystem::path dataFolder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
    // Set once the session knows the launched client; until then the tear-down has nothing to
    // stop.
    pid_t launched_ = -1;
    xcb_window_t launchedWindow_ = 0;
};

TEST_F(X11LauncherApplicationsTest, ADesktopEntryIsLaunchedFromTheApplicationsMode) {
    focusInOrder({todo, draft, shell, inbox});
    const auto& launcher = delegate->launcherSessionCoordinator();
    // Alt stays down for both Space keys: the first opens the launcher, the second moves it on to
    // the installed applications.
    keys->press("LALT");
    keys->tap("SPCE");
    // The second Space has to meet an open session to change its mode.
    ASSERT_TRUE(runUntil([&] { return launcher->isLauncherSessionActive(); }));
    keys->tap("SPCE");
    ASSERT_TRUE(runUntil(
        [&] { return launcher->activeModeSelection() == ActiveModeSelection::installedApplications; }));
    // Released before typing, so that the letters arrive as plain letters and not as combinations
    // with Alt.
    keys->release("LALT");
    typeText(*keys, "pictu");
    ASSERT_TRUE(runUntil([&] { return launcher->searchQuery() == "pictu"; })) << launcher->searchQuery();
    // Fatal, since the next line reads the first item; one is the exact number because the data
    // folder holds a single entry.
    ASSERT_EQ(launcher->visibleItems().size(), 1u);
    EXPECT_EQ(launcher->visibleItems().front().title, "Picture Viewer");
    keys->tap("RTRN");

    std::optional<xcb_window_t> window;
    // The engine started the program, so the test has no process id to ask for and searches the
    // managed windows by title. State 1 is NormalState, which means the window has been mapped and
    // is not iconic.
    ASSERT_TRUE(runUntil([&] {
        for (const xcb_window_t each : desktop->clientList()) {
            if (desktop->title(each) == launchedTitle && desktop->managedState(each) == 1u) {
                window = each;
            }
        }
        return window.has_value();
    })) << "the entry's program never mapped its window";
    // Kept at once, because the tear-down waits for this window to disappear.
    launchedWindow_ = *window;
    // The session's model can lag behind the desktop's client list, and the client is dereferenced
    // on the next line.
    ASSERT_TRUE(runUntil([&] { return platform->session->client(*window) != nullptr; }));
    // From here on the tear-down stops the process.
    launched_ = static_cast<pid_t>(platform->session->client(*window)->clientProcess);
    EXPECT_GT(launched_, 0);
    EXPECT_FALSE(launcher->isLauncherSessionActive());
}

// The cards' previews, read from the overlay's own render while Alt is held: the pictures of the
// windows, in their colours.
TEST_F(X11SwitchingTest, TheCardsShowPreviewsOfTheRealWindows) {
    // Plain colours make the cards easy to tell apart, and they are the same values that are
    // compared at the end: D02020 and 20B040.
    const pid_t painted =
        desktop->startClient({"--class", "paint", "Paint", "--window", "--title", "red", "--colour", "D02020",
                              "--window", "--title", "green", "--colour", "20B040"});
    ASSERT_TRUE(desktop->waitUntilManaged(painted));
    const xcb_window_t red = desktop->windowsOf(painted)[0];
    const xcb_window_t green = desktop->windowsOf(painted)[1];
    // Both windows have to be in the model before they can lead the recency order.
    ASSERT_TRUE(waitForModel({red, green}));
    focusInOrder({todo, draft, shell, inbox, red, green});

    // Selected: Inbox, so that the probed cards carry no selection tint.
    keys->press("LALT");
    // The recency is green, red, Inbox and so on, so the first Tab selects position 1 (red) and
    // the second position 2 (Inbox).
    keys->tap("TAB");
    keys->tap("TAB");
    const SwitcherOverlayViewModel& viewModel = delegate->overlayCoordinator()->viewModel();
    // The result is kept and asserted only after the keys are let go, so a missing picture does
    // not leave Alt down and the keyboard grabbed.
    const bool thumbnailsArrived = runUntil([&] {
        const ThumbnailsByWindowIdentifier& thumbnails = viewModel.thumbnailsByWindowIdentifier();
        return thumbnails.contains(red) && thumbnails.contains(green);
    });
    SwitcherOverlayView* view = switcherOverlayViewOf(delegate->overlayCoordinator()->panel());
    ASSERT_TRUE(view);
    // Image, geometry and visible area are taken together while the overlay is open and kept as
    // values, since Escape closes the session before they are compared.
    const QImage image = view->renderImage();
    const SwitcherOverlayGeometry geometry = view->geometry();
    const Rect visible = view->visibleRect();
    keys->tap("ESC");
    keys->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
    ASSERT_TRUE(thumbnailsArrived);
    // Left in the test's temporary folder for a person to look at; nothing depends on the save
    // having worked.
    image.save(QString::fromStdString(::testing::TempDir() + "x11-previews.png"));

    for (const auto& [window, colour] :
         {std::pair{red, QColor(0xD0, 0x20, 0x20)}, {green, QColor(0x20, 0xB0, 0x40)}}) {
        const auto card =
            std::find_if(geometry.cards.begin(), geometry.cards.end(),
                         [&](const WindowCardGeometry& each) { return each.windowIdentifier == window; });
        ASSERT_NE(card, geometry.cards.end()) << desktop->title(window);
        EXPECT_TRUE(card->hasThumbnail);
        // The geometry and the visible area share one coordinate system, while the image begins at
        // the corner of the visible area. A preview centred at x 250 with the visible area
        // starting at 40 is read at pixel 210. The centre keeps clear of the card's edges.
        const QColor probed = image.pixelColor(int(card->preview.midX() - visible.minX()),
                                               int(card->preview.midY() - visible.minY()));
        // Each channel may be off by 3: the painted red of 208 passes from 205 to 211.
        EXPECT_NEAR(probed.red(), colour.red(), 3) << desktop->title(window);
        EXPECT_NEAR(probed.green(), colour.green(), 3) << desktop->title(window);
        EXPECT_NEAR(probed.blue(), colour.blue(), 3) << desktop->title(window);
    }
}

} // namespace
} // namespace wendlo::testing

namespace wendlo::testing {
namespace {

// Looks once and does not wait, so an answer of false says no more than the wait before the call
// allows.
bool demandsAttention(X11TestDesktop& desktop, xcb_window_t window) {
    const xcb_atom_t demands = desktop.atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(desktop.connection(),
                               xcb_get_property(desktop.connection(), 0, window,
                                                desktop.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
                               nullptr);
    bool marked = false;
    // A window that never had the property gives format 0 and counts as unmarked.
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // From bytes to atoms of four bytes each.
        const int count = xcb_get_property_value_length(reply) / 4;
        marked = std::find(atoms, atoms + count, demands) != atoms + count;
    }
    std::free(reply);
    return marked;
}

// The window manager's answers to activations the engine asked for, each judged once its check came
// due: right when the focus went where it should, or where the window itself sends it.
class X11ActivationTest : public X11SwitchingTest {
protected:
    // Runs the loop until `count` more activation checks than `before` have come due.
    bool checksCameDue(std::uint64_t before, std::uint64_t count) {
        // At least, not exactly: further checks may come due while the loop runs.
        return runUntil([&] { return platform->session->activationChecksDueForTesting() >= before + count; });
    }
    // To be read before the key that commits; read later, it could already include the check that
    // the test means to wait for.
    std::uint64_t checksDue() const { return platform->session->activationChecksDueForTesting(); }
    // Every activation error logged since the test began its gestures (`beginGestures`).
    void beginGestures() { logMark_ = log_->records().size(); }
    // Returns the texts and not a flag, so that a comparison with the empty string prints the
    // errors when it fails. Starting at the mark leaves out whatever the set-up logged.
    std::string activationErrors() const {
        std::string lines;
        for (std::size_t index = logMark_; index < log_->records().size(); ++index) {
            const LogRecord& record = log_->records()[index];
            if (record.level == LogLevel::error && record.category == LogCategory::windowActivation) {
                lines += record.text + "\n";
            }
        }
        return lines;
    }
    // Holds Alt and taps Tab until `window` is selected, then lets go.
    void chooseWithAltTab(xcb_window_t window) {
        const auto& coordinator = delegate->switcherSessionCoordinator();
        // Looked up anew on each call, because the selection moves with every Tab.
        const auto selected = [&] {
            return coordinator->sessionWindows()[std::size_t(coordinator->selectedIndex())].windowIdentifier;
        };
        keys->press("LALT");
        keys->tap("TAB");
        ASSERT_TRUE(runUntil([&] { return coordinator->isSessionActive(); }));
        // At most as many further Tabs as there are windows, which is once round the list; a
        // window that is not listed ends in the assertion below and not in an endless loop.
        for (std::size_t step = 0; step < coordinator->sessionWindows().size() && selected() != window;
             ++step) {
            const std::ptrdiff_t before = coordinator->selectedIndex();
            keys->tap("TAB");
            // The next key waits until this one has moved the selection; otherwise `selected()`
            // could still give the old window and the loop would step past the right one.
            ASSERT_TRUE(runUntil([&] { return coordinator->selectedIndex() != before; }));
        }
        ASSERT_EQ(selected(), window);
        // Letting go is what commits, so a caller that counts checks has to read the counter
        // before calling this method.
        keys->release("LALT");
    }
    xcb_window_t frontOfTheRecency() {
        const auto ordered =
            delegate->recencyTracker()->orderedByRecency(enumeration->enumerateSwitchableWindows());
        // With nothing listed the answer is no window, which equals none of the real ids.
        return ordered.empty() ? xcb_window_t{XCB_WINDOW_NONE} : ordered.front().windowIdentifier;
    }
    // Sends the whole gesture without waiting; callers wait for its outcome themselves.
    void altTab() {
        keys->press("LALT");
        keys->tap("TAB");
        keys->release("LALT");
    }

    // An index into the log's records; at zero the whole log counts.
    std::size_t logMark_ = 0;
};

// With the focus on something that is no card, the first Alt+Tab goes back to the most recent card
// instead of skipping it.
TEST_F(X11ActivationTest, TheFirstAltTabFromAWindowThatIsNoCardGoesToTheMostRecentCard) {
    struct Row {
        const char* name;
        std::vector<std::string> client;
    };
    const Row rows[] = {
        {"a focused desktop",
         {"--class", "desk", "Desktop", "--window", "--title", "desktop", "--type", "desktop"}},
        {"a dialog that is not listed",
         {"--class", "mail", "Mail", "--window", "--title", "Find", "--type", "dialog", "--transient-for",
          "0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const pid_t helper = desktop->startClient(row.client);
        ASSERT_TRUE(desktop->waitUntilManaged(helper));
        const xcb_window_t focused = desktop->windowsOf(helper)[0];
        ASSERT_TRUE(waitForModel({focused}));
        // Repeated for each row, since the row before ended with a switch and so changed the
        // order.
        focusInOrder({todo, draft, shell, inbox});
        // Activated directly and not through `focusInOrder`, which waits for the window to lead
        // the recency list; a window that is not listed never does.
        desktop->activate(focused);
        ASSERT_TRUE(becomesActive(focused));
        // The engine has to know that the focus left Inbox. If it still took Inbox for the current
        // window, the gesture would go on to shell.
        ASSERT_TRUE(runUntil([&] { return platform->session->activeWindow() == focused; }));
        altTab();
        EXPECT_TRUE(becomesActive(inbox)) << "active: " << desktop->title(desktop->activeWindow());
        ASSERT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
        // Stopped, so that the next row does not start with this helper on the desktop.
        desktop->stopClient(helper);
    }
}

// Openbox with four desktops; todo is sent to the third while the others stay on the first.
TEST_F(X11ActivationTest, AWindowOnAnotherDesktopIsShownAsItIsAndActivatedThere) {
    ASSERT_TRUE(desktop->setDesktopCount(4));
    focusInOrder({todo, draft, shell, inbox});
    // Desktops are counted from zero, so 2 is the third.
    ASSERT_TRUE(desktop->moveToDesktop(todo, 2));
    ASSERT_TRUE(runUntil([&] {
        const X11Client* client = platform->session->client(todo);
        return client && client->properties.desktop == 2 &&
               client->properties.managedState == X11ManagedState::iconic;
    })) << "openbox keeps a window of another desktop Iconic";

    beginGestures();
    keys->press("LALT");
    keys->press("LFSH");
    keys->tap("TAB");
    const auto& coordinator = delegate->switcherSessionCoordinator();
    ASSERT_TRUE(runUntil([&] { return coordinator->isSessionActive(); }));
    // A reference into the session's own list, so it is used up before the release of Alt ends the
    // session.
    const SwitchableWindow& last = coordinator->sessionWindows().back();
    EXPECT_EQ(last.windowIdentifier, todo);
    EXPECT_FALSE(last.isMinimized) << "a window on another desktop is not minimised";
    // Read before Alt goes up, because that release asks for the activation whose check is awaited
    // below.
    const std::uint64_t before = checksDue();
    keys->release("LFSH");
    keys->release("LALT");

    EXPECT_TRUE(becomesActive(todo)) << "active: " << desktop->title(desktop->activeWindow());
    EXPECT_EQ(desktop->currentDesktop(), 2u);
    // A mark or an error would come with the check, so their absence proves something only once it
    // has come due.
    ASSERT_TRUE(checksCameDue(before, 1));
    EXPECT_FALSE(demandsAttention(*desktop, todo));
    EXPECT_EQ(activationErrors(), "");

    // Back on the first desktop, Inbox is the window before todo.
    altTab();
    EXPECT_TRUE(becomesActive(inbox)) << "active: " << desktop->title(desktop->activeWindow());
    EXPECT_EQ(desktop->currentDesktop(), 0u);

    // Back to the first desktop before the count drops to one, so that the desktop shown is one
    // that remains.
    ASSERT_TRUE(desktop->switchToDesktop(0));
    ASSERT_TRUE(desktop->setDesktopCount(1));
}

// Xfwm4 as Debian installs it, which keeps Alt+Tab (so Ctrl holds here). A window it is asked to
// raise while its desktop is hidden does not take the focus once that desktop is shown: it focuses
// another window there instead, or none.
class X11XfwmActivationTest : public X11ActivationTest {
protected:
    // Gives the base fixture a desktop of this test's own in place of the usual one. The fixture
    // keeps the ownership and passes out a plain pointer, which is null if the start failed;
    // `whyNot` is there for the reason.
    X11TestDesktop* startDesktop(std::string& whyNot) override {
        ownDesktop_ = X11TestDesktop::startStock(whyNot, X11TestDesktop::StockWindowManager::xfwm4);
        return ownDesktop_.get();
    }

    std::unique_ptr<X11TestDesktop> ownDesktop_;
};

TEST_F(X11XfwmActivationTest, AWindowOnAnotherDesktopIsActivatedThere) {
    delegate->preferencesStore()->modifyPreferences([](SwitcherPreferences& preferences) {
        preferences.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    });
    focusInOrder({todo, draft, shell, inbox});
    ASSERT_TRUE(desktop->moveToDesktop(todo, 1));
    // Waits for the engine's own classification, as that is what it acts on when the window is
    // chosen.
    ASSERT_TRUE(runUntil([&] {
        const X11Client* client = platform->session->client(todo);
        return client && client->classification().isOnAnotherDesktop;
    }));

    beginGestures();
    keys->press("LCTL");
    keys->press("LFSH");
    keys->tap("TAB");
    const auto& coordinator = delegate->switcherSessionCoordinator();
    ASSERT_TRUE(runUntil([&] { return coordinator->isSessionActive(); }));
    ASSERT_EQ(coordinator->sessionWindows().back().windowIdentifier, todo);
    // Taken while Control is still down, so the check of this activation is counted.
    const std::uint64_t before = checksDue();
    keys->release("LFSH");
    keys->release("LCTL");

    EXPECT_TRUE(becomesActive(todo)) << "active: " << desktop->title(desktop->activeWindow());
    EXPECT_EQ(desktop->currentDesktop(), 1u);
    ASSERT_TRUE(checksCameDue(before, 1));
    EXPECT_FALSE(demandsAttention(*desktop, todo));
    EXPECT_EQ(activationErrors(), "");
}

// A clock face takes no input: raised, never focused, and then neither marked nor the most recent.
// Only Inbox was ever focused since the start, so the others are ordered as they are stacked, and the
// clock, raised over them, must not become the next window for having been raised.
TEST_F(X11ActivationTest, AWindowThatTakesNoInputIsRaisedWithoutAMarkAndLeavesTheOrderAlone) {
    const pid_t clockProcess =
        desktop->startClient({"--class", "clock", "Clock", "--window", "--title", "clock", "--no-input"});
    ASSERT_TRUE(desktop->waitUntilManaged(clockProcess));
    const xcb_window_t clock = desktop->windowsOf(clockProcess)[0];
    ASSERT_TRUE(waitForModel({clock}));
    focusInOrder({inbox});

    // Both marks are taken before the gesture, since `chooseWithAltTab` commits before it returns.
    const std::uint64_t before = checksDue();
    beginGestures();
    chooseWithAltTab(clock);
    // The tracker first records the chosen window as focused, ahead of any answer. Waiting for
    // that record makes sure that the steps below test whether it is taken back.
    ASSERT_TRUE(runUntil([&] {
        return log_->contains(LogCategory::recencyTracking, LogLevel::debug,
                              "Recorded immediate focus of window " + std::to_string(clock));
    }));
    // As openbox does under load: the active window cleared, then handed back to Inbox, which tells
    // nothing of the clock.
    for (const xcb_window_t active : {xcb_window_t{XCB_WINDOW_NONE}, inbox}) {
        // Writes the window manager's property on the root window directly, and waits after each
        // value so that the session sees both changes and not just the second.
        xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, desktop->root(),
                            desktop->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &active);
        xcb_flush(desktop->connection());
        ASSERT_TRUE(runUntil([&] { return platform->session->activeWindow() == active; }));
    }
    ASSERT_TRUE(checksCameDue(before, 1));
    EXPECT_EQ(desktop->activeWindow(), inbox);
    EXPECT_FALSE(demandsAttention(*desktop, clock));
    EXPECT_EQ(activationErrors(), "");
    EXPECT_TRUE(
        log_->contains(LogCategory::windowActivation, LogLevel::debug,
                       "window " + std::to_string(clock) + " takes no input; raised without the focus"));

    // Until its wait for the focus ends, the tracker keeps the clock where the activation put it; the
    // window manager handing the focus back to Inbox meanwhile does not end the wait.
    ASSERT_TRUE(runUntil([&] {
        // The clock has to fall from the front to the very back, which shows that the early record
        // was undone and not just outranked by Inbox.
        const auto ordered =
            delegate->recencyTracker()->orderedByRecency(enumeration->enumerateSwitchableWindows());
        return !ordered.empty() && ordered.front().windowIdentifier == inbox &&
               ordered.back().windowIdentifier == clock;
    })) << "the clock never had the focus; Inbox still leads and the clock goes last";
    const auto& coordinator = delegate->switcherSessionCoordinator();
    keys->press("LALT");
    keys->tap("TAB");
    ASSERT_TRUE(runUntil([&] { return coordinator->isSessionActive(); }));
    EXPECT_EQ(coordinator->sessionWindows().back().windowIdentifier, clock);
    // Which window comes next depends on the stacking order, so the test reads the selection and
    // then expects that window, whichever it is.
    const xcb_window_t next =
        coordinator->sessionWindows()[std::size_t(coordinator->selectedIndex())].windowIdentifier;
    EXPECT_NE(next, clock);
    EXPECT_NE(next, inbox);
    keys->release("LALT");
    EXPECT_TRUE(becomesActive(next)) << "active: " << desktop->title(desktop->activeWindow());
}

// Choosing a window whose modal dialog is open: the window manager focuses the dialog, as it should.
TEST_F(X11ActivationTest, AModalDialogTakingTheFocusFromItsWindowIsNoFailure) {
    const pid_t designer = desktop->startClient({"--class", "designer", "Designer", "--window", "--title",
                                                 "Designer", "--window", "--title", "New Form", "--type",
                                                 "dialog", "--transient-for", "0", "--modal"});
    ASSERT_TRUE(desktop->waitUntilManaged(designer));
    const xcb_window_t main = desktop->windowsOf(designer)[0];
    const xcb_window_t dialog = desktop->windowsOf(designer)[1];
    ASSERT_TRUE(waitForModel({main, dialog}));
    focusInOrder({todo, draft, shell, inbox});

    const std::uint64_t before = checksDue();
    beginGestures();
    chooseWithAltTab(main);
    // The dialog becomes active although its main window was the one chosen and asked for.
    EXPECT_TRUE(becomesActive(dialog)) << "active: " << desktop->title(desktop->activeWindow());
    ASSERT_TRUE(checksCameDue(before, 1));
    EXPECT_FALSE(demandsAttention(*desktop, main));
    EXPECT_EQ(activationErrors(), "");
    // The focus is in the dialog, yet the recency has to credit the window that the user chose.
    ASSERT_TRUE(runUntil([&] { return frontOfTheRecency() == main; })) << "Designer is the most recent";
}

// The same on another desktop, where the window manager first focuses another window of that
// desktop: the chosen window is still the most recent once the focus lands in its dialog.
TEST_F(X11ActivationTest, AWindowWhoseModalDialogIsOnAnotherDesktopLeadsOnceTheFocusLandsThere) {
    ASSERT_TRUE(desktop->setDesktopCount(4));
    const pid_t designer = desktop->startClient({"--class", "designer", "Designer", "--window", "--title",
                                                 "Designer", "--window", "--title", "New Form", "--type",
                                                 "dialog", "--transient-for", "0", "--modal"});
    ASSERT_TRUE(desktop->waitUntilManaged(designer));
    const xcb_window_t main = desktop->windowsOf(designer)[0];
    const xcb_window_t dialog = desktop->windowsOf(designer)[1];
    ASSERT_TRUE(waitForModel({main, dialog}));
    focusInOrder({todo, draft, shell, inbox});
    // Draft goes along to give that desktop another window, which the window manager can focus
    // before the dialog.
    for (const xcb_window_t window : {draft, main, dialog}) {
        ASSERT_TRUE(desktop->moveToDesktop(window, 2));
    }
    // The engine must already count the chosen window as being on another desktop, or the test
    // would repeat the case with a single desktop.
    ASSERT_TRUE(runUntil([&] {
        const X11Client* client = platform->session->client(main);
        return client && client->classification().isOnAnotherDesktop;
    }));

    beginGestures();
    chooseWithAltTab(main);
    EXPECT_TRUE(becomesActive(dialog)) << "active: " << desktop->title(desktop->activeWindow());
    EXPECT_EQ(desktop->currentDesktop(), 2u);
    EXPECT_FALSE(demandsAttention(*desktop, main));
    EXPECT_EQ(activationErrors(), "");
    ASSERT_TRUE(runUntil([&] { return frontOfTheRecency() == main; }))
        << "front: " << desktop->title(frontOfTheRecency());

    ASSERT_TRUE(desktop->switchToDesktop(0));
    ASSERT_TRUE(desktop->setDesktopCount(1));
}

// Alt+Tab twice in quick succession, there and back: both activations are right, neither is marked.
TEST_F(X11ActivationTest, TwoQuickSwitchesThereAndBackLeaveNoMarkAndNoError) {
    focusInOrder({todo, draft, shell, inbox});
    beginGestures();
    // Taken ahead of the first switch, so that the checks of both are counted.
    const std::uint64_t before = checksDue();
    altTab();
    ASSERT_TRUE(becomesActive(shell));
    // A person's second press comes some 100 ms later, when the engine has long heard of the first.
    ASSERT_TRUE(runUntil([&] { return platform->session->activeWindow() == shell; }));
    altTab();
    ASSERT_TRUE(becomesActive(inbox));
    // The first check can come due when the focus has already gone back to Inbox. Shell is then
    // not active, and that must not be taken for a failed activation.
    ASSERT_TRUE(checksCameDue(before, 2));
    EXPECT_EQ(desktop->activeWindow(), inbox);
    EXPECT_FALSE(demandsAttention(*desktop, shell));
    EXPECT_FALSE(demandsAttention(*desktop, inbox));
    EXPECT_EQ(activationErrors(), "");
}

// Keeps the order of the windows, so a comparison of titles also checks the recency order.
std::vector<std::string> titlesOf(const std::vector<SwitchableWindow>& windows) {
    std::vector<std::string> titles;
    for (const SwitchableWindow& window : windows) {
        titles.emplace_back(window.windowTitle);
    }
    return titles;
}

// The windows of the frontmost application, as Alt+` opens them (Escape closes the session again).
class X11SameApplicationTest : public X11SwitchingTest {
protected:
    std::vector<SwitchableWindow> sameApplicationSession() {
        keys->press("LALT");
        keys->tap("TLDE");
        const auto& coordinator = delegate->switcherSessionCoordinator();
        // The result is kept and checked at the end, so that Escape and the release of Alt are
        // sent even if no session opened.
        const bool opened = runUntil([&] { return coordinator->isSessionActive(); }, 2000);
        // Copied before Escape closes the session that holds the list.
        std::vector<SwitchableWindow> windows = coordinator->sessionWindows();
        keys->tap("ESC");
        keys->release("LALT");
        EXPECT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
        EXPECT_TRUE(opened) << "Alt+` opened no session";
        return windows;
    }

    // Runs a separate xterm titled `title` and answers its window.
    xcb_window_t startXterm(const std::string& title) {
        // `cat` waits for input, which keeps the terminal open for as long as the test needs it.
        const pid_t process = desktop->startProgram("xterm", {"-T", title, "-e", "cat"});
        EXPECT_GT(process, 0);
        const auto window = desktop->waitForClientTitled(title);
        EXPECT_TRUE(window) << title << " never appeared";
        // Focused as new windows are, before anything else moves the focus.
        EXPECT_TRUE(window && becomesActive(*window)) << title << " was never focused";
        // Without a window the answer is none, and the failures recorded above let the caller
        // stop.
        return window.value_or(XCB_WINDOW_NONE);
    }
};

// Two xterms are two processes of one program: one application, listed together under Alt+` and
// named alike; one process showing windows of two classes is two applications.
TEST_F(X11SameApplicationTest, TheWindowsOfOneClassAreOneApplicationWhicheverProcessShowsThem) {
    if (::access("/usr/bin/xterm", X_OK) != 0) {
        GTEST_SKIP() << "xterm is not installed (scripts/install-dependencies installs it)";
    }
    const xcb_window_t first = startXterm("first shell");
    const xcb_window_t second = startXterm("second shell");
    // `startXterm` records its failures without ending the test, so they are picked up here before
    // the ids are used.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitForModel({first, second}));
    // From another window first: a window focused as it appears may be active before it is listed.
    focusInOrder({inbox, second, first});
    // The first xterm was focused last, so it leads the list.
    const std::vector<SwitchableWindow> xterms = sameApplicationSession();
    EXPECT_EQ(titlesOf(xterms), (std::vector<std::string>{"first shell", "second shell"}));
    // Fatal, because both elements are indexed below.
    ASSERT_EQ(xterms.size(), 2u);
    EXPECT_EQ(xterms[0].owningApplicationName, xterms[1].owningApplicationName);
    EXPECT_FALSE(xterms[0].owningApplicationName.empty());
    const X11Client* firstClient = platform->session->client(first);
    const X11Client* secondClient = platform->session->client(second);
    ASSERT_TRUE(firstClient && secondClient);
    EXPECT_NE(firstClient->clientProcess, secondClient->clientProcess) << "kept for each window";

    // Here the class follows each window's title, so that two windows of the same process get
    // different classes.
    const pid_t shared = desktop->startClient({"--window", "--title", "canvas", "--class", "paint", "Paint",
                                               "--window", "--title", "palette", "--class", "ink", "Ink"});
    ASSERT_TRUE(desktop->waitUntilManaged(shared));
    const xcb_window_t canvas = desktop->windowsOf(shared)[0];
    const xcb_window_t palette = desktop->windowsOf(shared)[1];
    ASSERT_TRUE(waitForModel({canvas, palette}));
    focusInOrder({palette, canvas});
    const std::vector<SwitchableWindow> paint = sameApplicationSession();
    // Palette is missing although the same process shows it: the class decides what belongs
    // together.
    EXPECT_EQ(titlesOf(paint), std::vector<std::string>{"canvas"});
    ASSERT_EQ(paint.size(), 1u);
    EXPECT_EQ(paint[0].owningApplicationName, "Paint");
}

// A window is the program's own by the connection that made it, not by the process id it claims.
TEST_F(X11SameApplicationTest, AWindowClaimingTheProgramsProcessIdIsSwitchedTo) {
    const pid_t impostor = desktop->startClient({"--pid", std::to_string(::getpid()), "--class", "forged",
                                                 "Forged", "--window", "--title", "claims"});
    ASSERT_TRUE(desktop->waitUntilManaged(impostor));
    const xcb_window_t claims = desktop->windowsOf(impostor)[0];
    ASSERT_TRUE(waitForModel({claims}));
    // The claimed id is recorded as it was given; the checks below show that it does not turn the
    // window into one of the program's own.
    EXPECT_EQ(platform->session->client(claims)->clientProcess, ProcessIdentifier(::getpid()));

    focusInOrder({todo, draft, shell, inbox, claims});
    EXPECT_EQ(titlesOf(sameApplicationSession()), std::vector<std::string>{"claims"});
    // This leaves Inbox active with claims right behind it, so one Tab has to reach it.
    focusInOrder({claims, inbox});
    keys->press("LALT");
    keys->tap("TAB");
    keys->release("LALT");
    EXPECT_TRUE(becomesActive(claims)) << "active: " << desktop->title(desktop->activeWindow());
}

// The program's own windows stay out of the switcher whatever they claim: those of the adapters'
// connection and of a connection adopted as the toolkit's.
TEST_F(X11SameApplicationTest, TheProgramsOwnWindowsAreNeverCardsWhateverTheyClaim) {
    xcb_connection_t* toolkit = xcb_connect(desktop->displayName().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(toolkit));
    // Adopted before it makes a window, so the session can already tell whose window it is when
    // the window appears.
    platform->session->adoptOwnConnection(toolkit);
    const auto makeWindow = [&](xcb_connection_t* c, const std::string& title, std::uint32_t claimedPid) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // The server gives each connection its own range of ids, so the id itself tells which
        // connection made the window.
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 60, 60, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(title.size()), title.data());
        // Zero stands for no claim, and the property is then left out.
        if (claimedPid != 0) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop->atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &claimedPid);
        }
        xcb_map_window(c, window);
        // Sent at once; otherwise the window might stay in the buffer while the test waits for it.
        xcb_flush(c);
        return window;
    };
    X11Connection& adapters = platform->session->connection();
    // One window claims nothing and the other claims the process of Mail, a foreign application.
    // Neither may change whose window it is.
    const xcb_window_t settings = makeWindow(toolkit, "Settings", 0);
    const xcb_window_t helper = makeWindow(adapters.connection(), "helper",
                                           std::uint32_t(platform->session->client(inbox)->clientProcess));
    ASSERT_TRUE(waitForModel({settings, helper}));
    for (const xcb_window_t own : {settings, helper}) {
        EXPECT_EQ(platform->session->client(own)->processIdentifier,
                  platform->session->ownApplicationIdentifier());
    }
    const std::vector<std::string> titles = titlesOf(enumeration->enumerateSwitchableWindows());
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Settings"), 0);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "helper"), 0);
    // The control: Inbox is listed, so the two zeros above do not come from an empty list.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Inbox"), 1);
    // The adapters' connection stays open, so its window has to be destroyed by hand; the
    // toolkit's goes when its connection closes.
    xcb_destroy_window(adapters.connection(), helper);
    adapters.flush();
    xcb_disconnect(toolkit);
    // Waits until the session has forgotten both windows, so that the tear-down does not begin
    // with them still in the model.
    EXPECT_TRUE(
        runUntil([&] { return !platform->session->client(settings) && !platform->session->client(helper); }));
}

} // namespace
} // namespace wendlo::testing
