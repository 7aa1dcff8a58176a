#include "KeyboardTestClient.h"
#include "X11EngineTest.h"
#include "app/WendloApplicationDelegate.h"
#include "app/X11KeyboardBinding.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "platform/qt/QtScreens.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "windows/AccessibilityWindowEnumerationService.h"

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

} // namespace
} // namespace wendlo::testing
