#include "ChildProcesses.h"
#include "KeyboardTestClient.h"
#include "X11TestDesktop.h"
#include "platform/x11/X11EventTapSystem.h"
#include "switcher/InterceptedShortcuts.h"
#include "switcher/InterceptorFixture.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>

namespace wendlo::testing {
namespace {

using namespace std::chrono_literals;
using WindowManagerKeys = X11TestDesktop::WindowManagerKeys;

// Real keys through XTEST into a real focused client, under Xvfb and openbox, with the real interceptor
// and session coordinator over the X11 taps (windows, overlay and activation are fakes).
class X11EventTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        X11TestDesktop* desktop = X11TestDesktop::shared(whyNot);
        if (!desktop) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        setUpOn(*desktop);
    }

    void setUpOn(X11TestDesktop& display) {
        display_ = &display;
        connection_ = xcb_connect(display.displayName().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection_));
        taps = std::make_shared<X11EventTapSystem>(connection_, display.root(), session.runLoop);
        ASSERT_TRUE(taps->isAvailable());
        taps->setShortcuts(interceptedShortcuts(preferences->preferences()));
        taps->setInteractionOpen([this] { return coordinator->isSessionActive() || launcher->active; });
        interceptor = std::make_unique<GlobalShortcutInterceptor>(sessionDriver, launcher, preferences, taps,
                                                                  session.runLoop, session.workspace,
                                                                  session.distributedCenter);
        enumeration->windows = {makeWindow(1, 100, "Editor", "One"), makeWindow(2, 100, "Editor", "Two"),
                                makeWindow(3, 200, "Browser", "Three")};
        recency->recencyOrder = {1, 3, 2};
        ASSERT_TRUE(interceptor->installEventTap());
        client = std::make_unique<KeyboardTestClient>(display.displayName());
        ASSERT_TRUE(client->isReady());
        ASSERT_TRUE(display.waitUntil([&] {
            client->focus();
            return client->hasFocus();
        }));
    }

    void TearDown() override {
        interceptor.reset();
        taps.reset();
        if (client) {
            // The next test starts from a desktop without this window.
            const xcb_window_t window = client->window();
            client.reset();
            EXPECT_TRUE(display_->waitUntil([&] {
                const std::vector<xcb_window_t> clients = display_->clientList();
                return std::find(clients.begin(), clients.end(), window) == clients.end();
            }));
        }
        if (connection_) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
    }

    // Runs the taps' event pump and the run loop, and reads the client, until `condition` holds.
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 3000ms) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                taps->handleEvent(*event);
                std::free(event);
            }
            session.runLoop->runUntilIdle();
            client->drain();
            if (condition()) {
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd descriptors[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                                    {xcb_get_file_descriptor(client->connection()), POLLIN, 0}};
            ::poll(descriptors, 2, static_cast<int>(std::min<long>(left.count(), 20)));
        }
    }

    // For a test that changes the keyboard: the fixture again on a desktop of its own, once the
    // keyboard notifications of its set-up have gone by.
    void moveToADisplayOfItsOwn(std::unique_ptr<X11TestDesktop>& display) {
        std::string reason;
        display = X11TestDesktop::start(reason);
        ASSERT_TRUE(display) << reason;
        TearDown();
        setUpOn(*display);
        runUntil([] { return false; }, 50ms);
    }

    // Waits until every key sent so far has gone through: a key no one grabs reaches the client.
    void settle() {
        client->tap("FK12");
        ASSERT_TRUE(runUntil([&] { return client->hasReceived("FK12", false); }));
    }

    void pressHoldAndTap(const char* hold, const char* key) {
        client->press(hold);
        client->tap(key);
    }

    X11TestDesktop* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    SimulatedSession session;
    std::shared_ptr<X11EventTapSystem> taps;
    std::shared_ptr<FakeWindowEnumerationService> enumeration =
        std::make_shared<FakeWindowEnumerationService>();
    std::shared_ptr<FakeRecencyOrdering> recency = std::make_shared<FakeRecencyOrdering>();
    std::shared_ptr<RecordingOverlayPresenter> overlay = std::make_shared<RecordingOverlayPresenter>();
    std::shared_ptr<FakeWindowActivationService> activation = std::make_shared<FakeWindowActivationService>();
    std::shared_ptr<SwitcherSessionCoordinator> coordinator = std::make_shared<SwitcherSessionCoordinator>(
        enumeration, recency, overlay, activation, [] { return std::optional<ProcessIdentifier>(100); });
    std::shared_ptr<CountingSessionDriver> sessionDriver =
        std::make_shared<CountingSessionDriver>(coordinator);
    std::shared_ptr<RecordingLauncherSessionDriver> launcher =
        std::make_shared<RecordingLauncherSessionDriver>();
    std::shared_ptr<FakePreferencesProvider> preferences = std::make_shared<FakePreferencesProvider>();
    std::unique_ptr<GlobalShortcutInterceptor> interceptor;
    std::unique_ptr<KeyboardTestClient> client;
};

TEST_F(X11EventTapTest, AltTabOpensTheSwitcherAndReleasingAltCommitsWithoutTheClientSeeingTab) {
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    EXPECT_EQ(overlay->calls, std::vector<std::string>{"presentSwitcher 3 @1"});
    EXPECT_TRUE(taps->holdsKeyboard());

    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    EXPECT_EQ(activation->activated.front().windowIdentifier, 3u);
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
    EXPECT_EQ(client->receivedOf({"TAB", "AC01"}),
              (std::vector<std::string>{"TAB down", "TAB up", "TAB down", "TAB up", "AC01 down", "AC01 up"}));
    EXPECT_EQ(sessionDriver->callCount, 0);
    EXPECT_FALSE(overlay->presented);
}

struct LockCase {
    const char* name;
    std::vector<const char*> lockKeys;
};

class X11EventTapLockTest : public X11EventTapTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(X11EventTapLockTest, AltTabWorksWhateverLockIsOn) {
    for (const char* lock : GetParam().lockKeys) {
        client->tap(lock);
    }
    pressHoldAndTap("LALT", "TAB");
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

INSTANTIATE_TEST_SUITE_P(Locks, X11EventTapLockTest,
                         ::testing::Values(LockCase{"NumLock", {"NMLK"}}, LockCase{"CapsLock", {"CAPS"}},
                                           LockCase{"NumLockAndCapsLock", {"NMLK", "CAPS"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11EventTapTest, EscapeDuringASessionCancelsItAndNeverReachesTheClient) {
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    client->tap("ESC");
    ASSERT_TRUE(runUntil([&] { return !overlay->presented; }));
    client->release("LALT");
    settle();
    EXPECT_TRUE(activation->activated.empty());
    EXPECT_EQ(client->receivedOf({"TAB", "ESC"}), std::vector<std::string>{});
}

TEST_F(X11EventTapTest, AHeldTabStepsOncePerRepeat) {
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
    const std::vector<std::string> expectedSteps = {"updateSelection 2", "updateSelection 0",
                                                    "updateSelection 1"};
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
    client->release("LFSH");
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    EXPECT_EQ(overlay->calls.front(), "presentSwitcher 3 @2");
    EXPECT_EQ(activation->activated.front().windowIdentifier, 2u);
}

TEST_F(X11EventTapTest, TheLauncherGetsTypedTextUntilEscapeClosesIt) {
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

class X11EventTapKeysAfterCommitTest : public X11EventTapTest,
                                       public ::testing::WithParamInterface<KeysAfterCommitCase> {};

// The keys after the switcher opened come from XTEST with no gap at all, faster than anyone types:
// whatever follows the release of Alt reaches the focused client whole, and nothing of the
// switcher's does.
TEST_P(X11EventTapKeysAfterCommitTest, KeysTypedAfterTheReleaseThatCommitsReachTheFocusedClient) {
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
    Sequences, X11EventTapKeysAfterCommitTest,
    ::testing::Values(
        KeysAfterCommitCase{"TabStillDownWhenAltGoesUp", {"LALT", "AC01", "AC01", "AC02", "AC02", "TAB"}},
        KeysAfterCommitCase{"NoGapAfterTheRelease", {"TAB", "LALT", "AC01", "AC01", "AC02", "AC02"}},
        KeysAfterCommitCase{"TabGoesUpWhileALetterIsDown", {"LALT", "AC01", "TAB", "AC01", "AC02", "AC02"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11EventTapTest, TheWatchdogPassesAFrozenKeyOnWhenNoTapCanTakeIt) {
    taps->enableTap(*interceptor->eventTap(), false);
    pressHoldAndTap("LALT", "TLDE");
    ASSERT_TRUE(runUntil([&] { return taps->pendingEventCountForTesting() > 0; }));
    client->drain();
    EXPECT_FALSE(client->hasReceived("TLDE", true)) << "the keyboard waits for the tap";
    session.runLoop->advance(X11EventTapSystem::watchdogInterval);
    ASSERT_TRUE(runUntil([&] { return client->hasReceived("TLDE", true); }));
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "no event tap answered a key within 100 ms; the key was passed on"));
    client->release("LALT");
    settle();
    EXPECT_FALSE(overlay->presented);

    // The passed key leaves nothing behind: the next session takes and gives back the keyboard.
    taps->enableTap(*interceptor->eventTap(), true);
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented && taps->holdsKeyboard(); }));
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    EXPECT_FALSE(taps->holdsKeyboard());
}

TEST_F(X11EventTapTest, ABrokenKeyboardGrabIsReportedAsTheTapDisabledByUserInput) {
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

// A display of its own: the test changes the keyboard's modifier mapping.
TEST_F(X11EventTapTest, TheGrabsFollowTheModifierMappingWhenItChanges) {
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
TEST_F(X11EventTapTest, DeadKeysComposeInTheLaunchersQuery) {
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

TEST_F(X11EventTapTest, TheStockOpenboxAltTabIsReportedAndControlTabThenWorks) {
    std::string reason;
    auto display = X11TestDesktop::start(reason, WindowManagerKeys::stock);
    ASSERT_TRUE(display) << reason;
    TearDown();
    setUpOn(*display);
    // Control frees the switcher's shortcuts, not the launcher's Alt+Space.
    const std::string control =
        " or choose Control as the hold modifier (which takes Control+Tab from browsers and terminals)";
    for (const auto& [shortcut, advice] : {std::pair<std::string, std::string>{"Alt+Tab", control},
                                           {"Alt+Shift+Tab", control},
                                           {"Alt+Space", ""}}) {
        EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                          "shortcut " + shortcut +
                                              " is held by another client, likely the window manager "
                                              "(Openbox); free it there" +
                                              advice))
            << shortcut;
    }
    EXPECT_EQ(taps->deniedShortcuts(),
              (std::vector<KeyboardShortcut>{{EventFlag::alternate, VirtualKeyCode::tab},
                                             {EventFlag::alternate | EventFlag::shift, VirtualKeyCode::tab},
                                             {EventFlag::alternate, VirtualKeyCode::space}}));

    SwitcherPreferences changed = preferences->preferences();
    changed.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    preferences->setPreferences(changed);
    taps->setShortcuts(interceptedShortcuts(changed));
    EXPECT_EQ(taps->deniedShortcuts(),
              (std::vector<KeyboardShortcut>{{EventFlag::alternate, VirtualKeyCode::space}}));
    pressHoldAndTap("LCTL", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    client->release("LCTL");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    settle();
    EXPECT_EQ(client->receivedOf({"TAB"}), std::vector<std::string>{});
    TearDown();
}

} // namespace
} // namespace wendlo::testing
