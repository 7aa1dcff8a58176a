#include "KeyboardTestClient.h"
#include "RootRequestListener.h"
#include "X11EngineTest.h"
#include "app/WendloApplicationDelegate.h"
#include "app/X11KeyboardBinding.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/posix/DesktopEntry.h"
#include "platform/qt/QtScreens.h"
#include "platform/simulated/SimulatedUserDefaults.h"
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
    void SetUp() override {
        X11EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const pid_t mail = desktop->startClient(
            {"--class", "mail", "Mail", "--window", "--title", "Inbox", "--window", "--title", "Draft"});
        const pid_t terminal =
            desktop->startClient({"--class", "term", "Terminal", "--window", "--title", "shell"});
        const pid_t notes =
            desktop->startClient({"--class", "notes", "Notes", "--window", "--title", "todo"});
        for (const pid_t client : {mail, terminal, notes}) {
            ASSERT_TRUE(desktop->waitUntilManaged(client));
        }
        inbox = desktop->windowsOf(mail)[0];
        draft = desktop->windowsOf(mail)[1];
        shell = desktop->windowsOf(terminal)[0];
        todo = desktop->windowsOf(notes)[0];
        ASSERT_TRUE(waitForModel({inbox, draft, shell, todo}));

        logScope_ = std::make_unique<ScopedLogSink>(log_);
        PlatformServices services = platform->services();
        auto screens = std::make_shared<QtScreens>();
        services.screens = screens;
        services.pointerLocation = screens;
        services.overlayPanelFactory = qtOverlayPanelFactory(services.workspace);
        services.userDefaults = std::make_shared<SimulatedUserDefaults>();
        delegate = WendloApplicationDelegate::make(services);
        keyboardBinding = bindKeyboardToEngine(platform->eventTaps, *delegate);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->globalShortcutInterceptor()->eventTap());
        keys = std::make_unique<KeyboardTestClient>(desktop->displayName(), KeyboardTestClient::Window::none);
        ASSERT_TRUE(keys->isReady());
        enumeration = std::make_unique<AccessibilityWindowEnumerationService>(
            platform->windowServer, platform->accessibility, platform->workspace,
            ProcessIdentifier(::getpid()), platform->runLoop->clock());
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const LogRecord& record : log_->records()) {
                if (record.category != LogCategory::windowEnumeration) {
                    std::cerr << record.category << " " << logLevelName(record.level) << " " << record.text
                              << "\n";
                }
            }
        }
        logScope_.reset();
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
            ASSERT_TRUE(runUntil([&] {
                const auto ordered =
                    delegate->recencyTracker()->orderedByRecency(enumeration->enumerateSwitchableWindows());
                return !ordered.empty() && ordered.front().windowIdentifier == window;
            }));
        }
    }

    bool becomesActive(xcb_window_t window) {
        return runUntil([&] { return desktop->activeWindow() == window; });
    }

    // The engine's log, shown when a test fails.
    std::shared_ptr<RecordingLogSink> log_ = std::make_shared<RecordingLogSink>();
    std::unique_ptr<ScopedLogSink> logScope_;
    xcb_window_t inbox = 0, draft = 0, shell = 0, todo = 0;
    std::shared_ptr<WendloApplicationDelegate> delegate;
    Subscription keyboardBinding;
    std::unique_ptr<KeyboardTestClient> keys;
    std::unique_ptr<AccessibilityWindowEnumerationService> enumeration;
};

struct Gesture {
    const char* name;
    std::vector<std::pair<bool, const char*>> keys; // pressed?, XKB key name
    const char* expectedTitle;
};

class X11SwitchingGestureTest : public X11SwitchingTest, public ::testing::WithParamInterface<Gesture> {};

// Recency after the set-up: Inbox (active), shell, Draft, todo.
TEST_P(X11SwitchingGestureTest, TheGestureBringsItsWindowToTheFront) {
    focusInOrder({todo, draft, shell, inbox});
    for (const auto& [pressed, keyName] : GetParam().keys) {
        pressed ? keys->press(keyName) : keys->release(keyName);
    }
    const std::map<std::string, xcb_window_t> byTitle = {
        {"Inbox", inbox}, {"Draft", draft}, {"shell", shell}, {"todo", todo}};
    const xcb_window_t expected = byTitle.at(GetParam().expectedTitle);
    EXPECT_TRUE(becomesActive(expected)) << "active: " << desktop->title(desktop->activeWindow());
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
    ASSERT_TRUE(runUntil([&] { return delegate->switcherSessionCoordinator()->isSessionActive(); }));
    keys->tap("ESC");
    ASSERT_TRUE(runUntil([&] { return !delegate->switcherSessionCoordinator()->isSessionActive(); }));
    keys->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
    EXPECT_EQ(desktop->activeWindow(), inbox);
}

TEST_F(X11SwitchingTest, ControlAsTheHoldModifierIsGrabbedAsSoonAsThePreferencesSayIt) {
    focusInOrder({todo, draft, shell, inbox});
    SwitcherPreferences preferences = delegate->preferencesStore()->preferences();
    preferences.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    delegate->preferencesStore()->setPreferences(preferences);
    keys->press("LCTL");
    keys->tap("TAB");
    keys->release("LCTL");
    EXPECT_TRUE(becomesActive(shell));
}

TEST_F(X11SwitchingTest, TheActivationCarriesTheTimeOfTheKeyThatCommitted) {
    focusInOrder({todo, draft, shell, inbox});
    RootRequestListener listener(desktop->displayName());
    keys->press("LALT");
    keys->tap("TAB");
    keys->release("LALT");
    ASSERT_TRUE(becomesActive(shell));
    const xcb_atom_t activeWindow = desktop->atom("_NET_ACTIVE_WINDOW");
    std::vector<xcb_client_message_event_t> requests;
    ASSERT_TRUE(runUntil([&] {
        requests = listener.messages(activeWindow);
        return !requests.empty();
    }));
    const xcb_client_message_event_t& request = requests.back();
    EXPECT_EQ(request.window, shell);
    EXPECT_EQ(request.data.data32[0], 2u) << "as a pager asks";
    const xcb_timestamp_t keyTime = platform->eventTaps->lastEventTime();
    EXPECT_NE(request.data.data32[1], xcb_timestamp_t{XCB_CURRENT_TIME});
    EXPECT_LE(request.data.data32[1], keyTime);
    EXPECT_GE(request.data.data32[1] + 1000, keyTime) << "the time of this gesture's keys";
}

TEST_F(X11SwitchingTest, AWindowThatDoesNotBecomeActiveIsMarkedAsDemandingAttention) {
    focusInOrder({todo, draft, shell, inbox});
    // The shell takes no input from now on: the window manager will not focus it.
    const std::uint32_t hints[9] = {1u, 0u, 1u, 0, 0, 0, 0, 0, 0};
    xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, shell, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(desktop->connection());
    keys->press("LALT");
    keys->tap("TAB");
    keys->release("LALT");
    const xcb_atom_t demandsAttention = desktop->atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    const xcb_atom_t state = desktop->atom("_NET_WM_STATE");
    ASSERT_TRUE(runUntil([&] {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            desktop->connection(),
            xcb_get_property(desktop->connection(), 0, shell, state, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool marked = false;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            marked = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, demandsAttention) !=
                     atoms + xcb_get_property_value_length(reply) / 4;
        }
        std::free(reply);
        return marked;
    }));
    EXPECT_NE(desktop->activeWindow(), shell);
    EXPECT_TRUE(log_->contains(LogCategory::windowActivation, LogLevel::error,
                               "window " + std::to_string(shell) +
                                   " did not become active within 200 ms; marked as demanding attention"));
}

TEST_F(X11SwitchingTest, WhatWaitsForAnActivationRunsOnceTheWindowIsActiveOrAfterTheLimit) {
    focusInOrder({todo, draft, shell, inbox});
    X11Session& session = *platform->session;
    bool ran = false;
    session.whenActivationSettles([&] { ran = true; });
    EXPECT_TRUE(ran) << "nothing was waiting";

    ran = false;
    xcb_window_t activeWhenRun = XCB_WINDOW_NONE;
    session.requestActivation(shell);
    session.whenActivationSettles([&] {
        ran = true;
        activeWhenRun = session.activeWindow();
    });
    EXPECT_FALSE(ran) << "the window manager has not answered yet";
    ASSERT_TRUE(runUntil([&] { return ran; }));
    EXPECT_EQ(activeWhenRun, shell);

    // A window that takes no input never becomes active: the wait ends at its limit all the same.
    const std::uint32_t hints[9] = {1u, 0u, 1u, 0, 0, 0, 0, 0, 0};
    xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, todo, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(desktop->connection());
    ran = false;
    session.requestActivation(todo);
    session.whenActivationSettles([&] { ran = true; });
    ASSERT_TRUE(runUntil([&] { return ran; }));
    EXPECT_NE(session.activeWindow(), todo);
}

// Typed as a user types: each lower-case letter its key of a US layout, pressed and released.
void typeText(KeyboardTestClient& keys, const std::string& text) {
    static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const char* rowNames[] = {"AD", "AC", "AB"};
    for (const char letter : text) {
        for (int row = 0; row < 3; ++row) {
            if (const auto column = rows[row].find(letter); column != std::string::npos) {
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
    keys->release("LALT");
    const auto& launcher = delegate->launcherSessionCoordinator();
    ASSERT_TRUE(runUntil([&] { return launcher->isLauncherSessionActive(); }));
    typeText(*keys, "draf");
    ASSERT_TRUE(runUntil([&] { return launcher->searchQuery() == "draf"; })) << launcher->searchQuery();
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
    static constexpr const char* launchedTitle = "viewed";

    void SetUp() override {
        std::string whyNot;
        X11TestDesktop* shared = X11TestDesktop::shared(whyNot);
        if (!shared) {
            GTEST_SKIP() << "X11 tests need a private X server: " << whyNot;
        }
        char pattern[] = "/tmp/wendlo-launcher-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dataFolder_ = pattern;
        std::filesystem::create_directories(dataFolder_ / "applications");
        std::string exec;
        for (const std::string& argument :
             {std::string("/usr/bin/env"), "DISPLAY=" + shared->displayName(),
              std::string(X11TestDesktop::testClientPath()), std::string("--class"), std::string("viewer"),
              std::string("Viewer"), std::string("--window"), std::string("--title"),
              std::string(launchedTitle)}) {
            exec += (exec.empty() ? "" : " ") + quoteExecArgument(argument);
        }
        std::ofstream(dataFolder_ / "applications" / "wendlo-test-viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec="
            << escapeDesktopEntryString(exec) << "\n";
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            savedEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::setenv(name, dataFolder_.c_str(), 1);
        }
        X11SwitchingTest::SetUp();
    }

    void TearDown() override {
        if (launched_ > 0) {
            // Started by the engine on this test's behalf: stopped by this test, by its id.
            const xcb_window_t window = launchedWindow_;
            ::kill(launched_, SIGTERM);
            EXPECT_TRUE(desktop->waitUntil([&] {
                const std::vector<xcb_window_t> clients = desktop->clientList();
                return std::find(clients.begin(), clients.end(), window) == clients.end();
            }));
        }
        X11SwitchingTest::TearDown();
        for (const auto& [name, value] : savedEnvironment_) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder_, ignored);
    }

    std::filesystem::path dataFolder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
    pid_t launched_ = -1;
    xcb_window_t launchedWindow_ = 0;
};

TEST_F(X11LauncherApplicationsTest, ADesktopEntryIsLaunchedFromTheApplicationsMode) {
    focusInOrder({todo, draft, shell, inbox});
    const auto& launcher = delegate->launcherSessionCoordinator();
    keys->press("LALT");
    keys->tap("SPCE");
    ASSERT_TRUE(runUntil([&] { return launcher->isLauncherSessionActive(); }));
    keys->tap("SPCE");
    ASSERT_TRUE(runUntil(
        [&] { return launcher->activeModeSelection() == ActiveModeSelection::installedApplications; }));
    keys->release("LALT");
    typeText(*keys, "pictu");
    ASSERT_TRUE(runUntil([&] { return launcher->searchQuery() == "pictu"; })) << launcher->searchQuery();
    ASSERT_EQ(launcher->visibleItems().size(), 1u);
    EXPECT_EQ(launcher->visibleItems().front().title, "Picture Viewer");
    keys->tap("RTRN");

    std::optional<xcb_window_t> window;
    ASSERT_TRUE(runUntil([&] {
        for (const xcb_window_t each : desktop->clientList()) {
            if (desktop->title(each) == launchedTitle && desktop->managedState(each) == 1u) {
                window = each;
            }
        }
        return window.has_value();
    })) << "the entry's program never mapped its window";
    launchedWindow_ = *window;
    ASSERT_TRUE(runUntil([&] { return platform->session->client(*window) != nullptr; }));
    launched_ = static_cast<pid_t>(platform->session->client(*window)->processIdentifier);
    EXPECT_GT(launched_, 0);
    EXPECT_FALSE(launcher->isLauncherSessionActive());
}

// The cards' previews, read from the overlay's own render while Alt is held: the pictures of the
// windows, in their colours.
TEST_F(X11SwitchingTest, TheCardsShowPreviewsOfTheRealWindows) {
    const pid_t painted =
        desktop->startClient({"--class", "paint", "Paint", "--window", "--title", "red", "--colour", "D02020",
                              "--window", "--title", "green", "--colour", "20B040"});
    ASSERT_TRUE(desktop->waitUntilManaged(painted));
    const xcb_window_t red = desktop->windowsOf(painted)[0];
    const xcb_window_t green = desktop->windowsOf(painted)[1];
    ASSERT_TRUE(waitForModel({red, green}));
    focusInOrder({todo, draft, shell, inbox, red, green});

    // Selected: Inbox, so that the probed cards carry no selection tint.
    keys->press("LALT");
    keys->tap("TAB");
    keys->tap("TAB");
    const SwitcherOverlayViewModel& viewModel = delegate->overlayCoordinator()->viewModel();
    const bool thumbnailsArrived = runUntil([&] {
        const ThumbnailsByWindowIdentifier& thumbnails = viewModel.thumbnailsByWindowIdentifier();
        return thumbnails.contains(red) && thumbnails.contains(green);
    });
    SwitcherOverlayView* view = switcherOverlayViewOf(delegate->overlayCoordinator()->panel());
    ASSERT_TRUE(view);
    const QImage image = view->renderImage();
    const SwitcherOverlayGeometry geometry = view->geometry();
    const Rect visible = view->visibleRect();
    keys->tap("ESC");
    keys->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !platform->eventTaps->holdsKeyboard(); }));
    ASSERT_TRUE(thumbnailsArrived);
    image.save(QString::fromStdString(::testing::TempDir() + "x11-previews.png"));

    for (const auto& [window, colour] :
         {std::pair{red, QColor(0xD0, 0x20, 0x20)}, {green, QColor(0x20, 0xB0, 0x40)}}) {
        const auto card =
            std::find_if(geometry.cards.begin(), geometry.cards.end(),
                         [&](const WindowCardGeometry& each) { return each.windowIdentifier == window; });
        ASSERT_NE(card, geometry.cards.end()) << desktop->title(window);
        EXPECT_TRUE(card->hasThumbnail);
        const QColor probed = image.pixelColor(int(card->preview.midX() - visible.minX()),
                                               int(card->preview.midY() - visible.minY()));
        EXPECT_NEAR(probed.red(), colour.red(), 3) << desktop->title(window);
        EXPECT_NEAR(probed.green(), colour.green(), 3) << desktop->title(window);
        EXPECT_NEAR(probed.blue(), colour.blue(), 3) << desktop->title(window);
    }
}

} // namespace
} // namespace wendlo::testing
