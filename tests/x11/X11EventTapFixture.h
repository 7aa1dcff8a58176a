/*
 * Sends key events from a test client and carries them through the X11 taps to the interceptor,
 * whose effects are recorded by the fakes. The taps read from connection_, the client has a
 * connection of its own, and runUntil() serves both, so a test has to call it for events on
 * connection_ to reach the taps. setUpOn() builds the chain from the connection up to the focused
 * client, and TearDown() takes it down from the interceptor to the connection.
 */
#pragma once

#include "ChildProcesses.h"
#include "KeyboardTestClient.h"
#include "X11TestDesktop.h"
#include "platform/x11/X11EventTapSystem.h"
#include "switcher/InterceptedShortcuts.h"
#include "switcher/InterceptorFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>

namespace wendlo::testing {

using namespace std::chrono_literals;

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

    // May run a second time in one test, after TearDown(). It replaces the connection, taps,
    // interceptor and client, while the members initialised in place, such as overlay and
    // coordinator, keep what they have recorded.
    void setUpOn(X11TestDesktop& display) {
        display_ = &display;
        connection_ = xcb_connect(display.displayName().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection_));
        taps = std::make_shared<X11EventTapSystem>(connection_, display.root(), session.runLoop);
        ASSERT_TRUE(taps->isAvailable());
        taps->setShortcuts(interceptedShortcuts(preferences->preferences()));
        // A callback and not a value, so the taps can ask for the state of the moment: either an
        // open switcher session or an active launcher counts.
        taps->setInteractionOpen([this] { return coordinator->isSessionActive() || launcher->active; });
        interceptor = std::make_unique<GlobalShortcutInterceptor>(sessionDriver, launcher, preferences, taps,
                                                                  session.runLoop, session.workspace,
                                                                  session.distributedCenter);
        // Recency order 1, 3, 2 puts window 3 at index 1 and window 2 at index 2. A first Alt+Tab
        // therefore selects window 3, and a backward step from the start wraps to window 2.
        enumeration->windows = {makeWindow(1, 100, "Editor", "One"), makeWindow(2, 100, "Editor", "Two"),
                                makeWindow(3, 200, "Browser", "Three")};
        recency->recencyOrder = {1, 3, 2};
        ASSERT_TRUE(interceptor->installEventTap());
        client = std::make_unique<KeyboardTestClient>(display.displayName());
        ASSERT_TRUE(client->isReady());
        // The focus is asked for on every try, because X refuses it to a window that is not
        // viewable yet.
        ASSERT_TRUE(display.waitUntil([&] {
            client->focus();
            return client->hasFocus();
        }));
    }

    // Users go before what they use: the interceptor works over the taps, and the taps over
    // connection_. After a skipped or failed set-up client and connection_ can still be null,
    // hence the two checks.
    void TearDown() override {
        interceptor.reset();
        taps.reset();
        if (client) {
            // The next test starts from a desktop without this window.
            const xcb_window_t window = client->window();
            // The identifier was read first because the wait below needs it once the client is
            // gone.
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
        // Each round handles waiting X events, then the run-loop work they caused, then the
        // client's input, and only then asks the condition. The condition is asked at least once,
        // even with a deadline of zero.
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                taps->handleEvent(*event);
                // xcb hands over ownership of each event it returns.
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
            // Sleeps until either connection has input, but at most 20 ms: run-loop work does not
            // wake poll(), nor do events xcb has already read into its queue. With 3000 ms left it
            // waits up to 20, with 7 left up to 7.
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
        // TearDown() waits for the client's window to leave the old display_, so it must run
        // before setUpOn() points display_ at the new one.
        TearDown();
        setUpOn(*display);
        // The condition never holds, so this pumps events for the full 50 ms; the false it returns
        // is expected.
        runUntil([] { return false; }, 50ms);
    }

    // Waits until every key sent so far has gone through: a key no one grabs reaches the client.
    void settle() {
        // Keys arrive in the order they were sent, so nothing sent earlier is still under way once
        // this one is seen. A failed assertion ends only settle(), not the test that called it.
        client->tap("FK12");
        ASSERT_TRUE(runUntil([&] { return client->hasReceived("FK12", false); }));
    }

    // Leaves the hold key down; the test has to release it, which is also what commits a session.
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
    // Built from the four fakes above, so it must stay declared after them, and sessionDriver
    // after it. Process 100 owns windows 1 and 2 of the set-up.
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

} // namespace wendlo::testing
