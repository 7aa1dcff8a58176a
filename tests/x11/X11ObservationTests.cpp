#include "X11EngineTest.h"
#include "launcher/InstalledApplicationLauncherMode.h"
#include "windows/AccessibilityWindowEnumerationService.h"
#include "windows/AccessibilityWindowFocusEventSource.h"
#include "windows/MostRecentlyUsedWindowTracker.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace wendlo::testing {
namespace {

using X11ObservationTest = X11EngineTest;

// Owns one xcb reply, which the caller has to release with free. The destructor runs after a
// return expression has been evaluated, so a predicate can read the reply and return in one
// statement; a null reply is fine for free. Keep a single owner, since a copy would free the same
// pointer again.
struct Freed {
    xcb_get_property_reply_t* pointer;
    ~Freed() { std::free(pointer); }
};

std::vector<std::string> titlesOf(const std::vector<SwitchableWindow>& windows) {
    std::vector<std::string> titles;
    for (const SwitchableWindow& window : windows) {
        titles.emplace_back(window.windowTitle);
    }
    return titles;
}

// The focus event source, the recency tracker and the enumeration over the platform, wired as the
// application wires them; tracking for as long as this lives.
struct RecencyTracking {
    explicit RecencyTracking(X11Platform& platform)
        : source(AccessibilityWindowFocusEventSource::make(platform.accessibility,
                                                           platform.accessibilityObservation,
                                                           platform.workspace, platform.runLoop)),
          tracker(std::make_shared<MostRecentlyUsedWindowTracker>(source, platform.runLoop->clock())),
          enumeration(platform.windowServer, platform.accessibility, platform.workspace,
                      ProcessIdentifier(::getpid()), platform.runLoop->clock()) {
        source->setObserver(tracker);
        tracker->startTracking();
    }
    ~RecencyTracking() { tracker->stopTracking(); }

    std::vector<SwitchableWindow> ordered() {
        return tracker->orderedByRecency(enumeration.enumerateSwitchableWindows());
    }

    std::shared_ptr<AccessibilityWindowFocusEventSource> source;
    std::shared_ptr<MostRecentlyUsedWindowTracker> tracker;
    AccessibilityWindowEnumerationService enumeration;
};

TEST_F(X11ObservationTest, FocusEventsOrderWindowsByRealFocusChanges) {
    // One client after the other, each once the window manager has focused its last new window, so
    // that no focus change of the window manager's own follows the test's.
    const auto startFocused = [&](const std::vector<std::string>& arguments) {
        const pid_t client = desktop->startClient(arguments);
        EXPECT_TRUE(desktop->waitUntilManaged(client));
        const auto windows = desktop->windowsOf(client);
        EXPECT_TRUE(!windows.empty() && waitForModel(windows));
        EXPECT_TRUE(!windows.empty() &&
                    desktop->waitUntil([&] { return desktop->activeWindow() == windows.back(); }));
        return windows;
    };
    const auto mailWindows = startFocused(
        {"--class", "mail", "Mail", "--window", "--title", "Inbox", "--window", "--title", "Draft"});
    const auto shellWindows = startFocused({"--class", "term", "Terminal", "--window", "--title", "shell"});
    ASSERT_FALSE(::testing::Test::HasFailure());
    const xcb_window_t shellWindow = shellWindows[0];
    ASSERT_TRUE(runUntil([&] { return platform->session->activeWindow() == shellWindow; }));

    RecencyTracking recency(*platform);
    // Focus moves as a pager (or a click) moves it, not through the engine.
    for (const xcb_window_t window : {mailWindows[1], shellWindow, mailWindows[0], mailWindows[1]}) {
        desktop->activate(window);
        ASSERT_TRUE(desktop->waitUntil([&] { return desktop->activeWindow() == window; }));
        ASSERT_TRUE(runUntil([&] {
            const auto ordered = recency.ordered();
            return !ordered.empty() && ordered.front().windowIdentifier == window;
        }));
    }
    EXPECT_EQ(titlesOf(recency.ordered()), (std::vector<std::string>{"Draft", "Inbox", "shell"}));
}

TEST_F(X11ObservationTest, LaunchAndTerminationAreNotifiedWhenAClientStartsAndQuits) {
    std::vector<ProcessIdentifier> launched;
    std::vector<ProcessIdentifier> terminated;
    NotificationCenter& center = platform->workspace->notificationCenter();
    const auto record = [](std::vector<ProcessIdentifier>& into) {
        return [&into](const Notification& notification) {
            if (auto* application =
                    notification.userInfoValue<RunningApplication>(WorkspaceNotification::applicationKey)) {
                into.push_back(application->processIdentifier);
            }
        };
    };
    const auto launchToken =
        center.addObserver(WorkspaceNotification::didLaunchApplication, record(launched));
    const auto terminateToken =
        center.addObserver(WorkspaceNotification::didTerminateApplication, record(terminated));

    const pid_t client = desktop->startClient({"--window", "--title", "one", "--window", "--title", "two"});
    ASSERT_GT(client, 0);
    ASSERT_TRUE(runUntil([&] { return !launched.empty(); }));
    ASSERT_TRUE(waitForModel(desktop->windowsOf(client)));
    // The application is the client's class, which names no real process; the process is kept too.
    const X11Client* window = platform->session->client(desktop->windowsOf(client)[0]);
    EXPECT_EQ(window->clientProcess, client);
    const ProcessIdentifier application = window->processIdentifier;
    EXPECT_EQ(launched, std::vector<ProcessIdentifier>{application});
    EXPECT_TRUE(platform->workspace->runningApplication(application).has_value());
    EXPECT_EQ(launched.size(), 1u); // its second window is no second launch

    desktop->stopClient(client);
    // Other clients of the private desktop (the window manager's own windows) may come and go at the
    // same moment on a loaded machine; what counts is that this client's end is told, once.
    ASSERT_TRUE(runUntil([&] { return std::count(terminated.begin(), terminated.end(), application) > 0; }));
    EXPECT_EQ(std::count(terminated.begin(), terminated.end(), application), 1);
    EXPECT_FALSE(platform->workspace->runningApplication(application).has_value());
    center.removeObserver(launchToken);
    center.removeObserver(terminateToken);
}

TEST_F(X11ObservationTest, ADesktopEntryIsFoundAndLaunchedByTheApplicationLauncher) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("wendlo-xdg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "applications");
    std::ofstream(data / "applications" / "org.example.TestEditor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Editor\nIcon=accessories-text-editor\n"
        << "Exec=" << X11TestDesktop::testClientPath() << " --window --title \"Opened from its entry\" %F\n";
    std::ofstream(data / "applications" / "hidden.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Hidden\nNoDisplay=true\nExec=false\n";
    ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (data / "nothing").c_str(), 1);
    ::setenv("DISPLAY", desktop->displayName().c_str(), 1); // what the launched program connects to

    InstalledApplicationLauncherMode mode(platform->fileManager, platform->workspace, platform->alertSound,
                                          platform->runLoop->clock());
    const std::vector<LauncherItem> items = mode.items("test");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Test Editor");
    EXPECT_EQ(items[0].identifier, "/Applications/org.example.TestEditor.app");

    mode.activateItem(items[0]);
    const auto window = desktop->waitForClientTitled("Opened from its entry");
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(waitForModel({*window}));
    const pid_t launched = platform->session->client(*window)->clientProcess;
    EXPECT_GT(launched, 0);
    // Started detached by the program, not by this fixture: stopped here by the id it reports.
    ::kill(launched, SIGTERM);
    EXPECT_TRUE(desktop->waitUntil([&] {
        const auto clients = desktop->clientList();
        return std::find(clients.begin(), clients.end(), *window) == clients.end();
    }));
    std::filesystem::remove_all(data);
}

TEST_F(X11ObservationTest, EventsQueuedWhileWaitingForAReplyStillReachTheModel) {
    const pid_t client =
        desktop->startClient({"--class", "before", "Before", "--window", "--title", "classy"});
    ASSERT_TRUE(desktop->waitUntilManaged(client));
    const xcb_window_t window = desktop->windowsOf(client)[0];
    ASSERT_TRUE(waitForModel({window}));
    // Let the window manager finish decorating the new client, so that nothing else wakes the socket.
    ASSERT_TRUE(desktop->waitUntil([&] {
        // A type of 0 means that the property does not exist yet. The window manager sets this
        // one, so its presence serves as the sign that the client has been taken care of.
        Freed reply{xcb_get_property_reply(desktop->connection(),
                                           xcb_get_property(desktop->connection(), 0, window,
                                                            desktop->atom("_NET_WM_ALLOWED_ACTIONS"),
                                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                           nullptr)};
        return reply.pointer && reply.pointer->type != 0;
    }));
    // The predicate is never true, so the loop runs for its full time limit and handles whatever
    // is still arriving.
    runUntil([] { return false; }, 100);
    X11Connection& connection = platform->session->connection();
    // className is copied into the predicate, which thus does not depend on the caller's string
    // staying alive.
    const auto classIs = [&](const std::string& className) {
        return [&, className] { return platform->session->client(window)->className == className; };
    };
    // Another client changes the class (to which the window manager adds no change of its own);
    // once the server has taken it, a synchronous read of ours takes the notification off the socket
    // into xcb's queue, and the socket goes quiet.
    const auto changeClassBehindTheNotifier = [&](const std::string& className) {
        desktop->setClass(window, "instance", className);
        // A server handles the requests of one connection in order, so the reply to this otherwise
        // unneeded question proves that the class change has been processed.
        std::free(xcb_get_input_focus_reply(desktop->connection(), xcb_get_input_focus(desktop->connection()),
                                            nullptr));
        // The reply to this read comes after the notification on the same socket, so xcb has to
        // take the notification in first and puts it in its queue. The value read is of no
        // interest.
        connection.property(connection.root(), XCB_ATOM_WM_NAME);
    };

    // With the drain off, the test first proves that the event really gets stuck; otherwise the
    // checks below could pass without the drain doing anything.
    connection.setQueuedEventDrainEnabledForTesting(false);
    changeClassBehindTheNotifier("Stuck");
    EXPECT_FALSE(runUntil(classIs("Stuck"), 300)); // the trap: nothing wakes the notifier

    connection.setQueuedEventDrainEnabledForTesting(true);
    EXPECT_TRUE(runUntil(classIs("Stuck"))); // the drain finds it
    // A second round with the drain left on shows that it works beyond the moment of being
    // switched on.
    changeClassBehindTheNotifier("After");
    EXPECT_TRUE(runUntil(classIs("After")));
}

} // namespace
} // namespace wendlo::testing

namespace wendlo::testing {
namespace {

// A desktop of its own: its window manager is replaced.
class X11WindowManagerReplacementTest : public X11EngineTest {
protected:
    X11TestDesktop* startDesktop(std::string& whyNot) override {
        ownDesktop_ = X11TestDesktop::start(whyNot);
        return ownDesktop_.get();
    }

    std::unique_ptr<X11TestDesktop> ownDesktop_;
};

// While one window manager hands the screen to another the client list empties for a moment; no
// window is closed and no program ends, so the order of use stays.
TEST_F(X11WindowManagerReplacementTest, RecencySurvivesTheWindowManagerBeingReplaced) {
    // The windows of one application, so that only what the tracker learned of each orders them.
    const pid_t client = desktop->startClient(
        {"--window", "--title", "first", "--window", "--title", "second", "--window", "--title", "third"});
    ASSERT_TRUE(desktop->waitUntilManaged(client));
    const std::vector<xcb_window_t> windows = desktop->windowsOf(client);
    ASSERT_TRUE(waitForModel(windows));
    // The window manager focuses each new window after managing it, in the order they were mapped:
    // until the last one has the focus, a focus change of its own may still follow the test's.
    ASSERT_TRUE(desktop->waitUntil([&] { return desktop->activeWindow() == windows.back(); }));
    ASSERT_TRUE(runUntil([&] { return platform->session->activeWindow() == windows.back(); }));
    RecencyTracking recency(*platform);
    const auto ordered = [&] { return titlesOf(recency.ordered()); };
    for (const xcb_window_t window : {windows[1], windows[2], windows[0]}) {
        desktop->activate(window);
        // Known to the tracker as focused, not only first in the stacking order it falls back on.
        ASSERT_TRUE(runUntil([&] {
            const auto ranked = recency.ordered();
            return !ranked.empty() && ranked.front().windowIdentifier == window &&
                   ranked.front().lastFocusedTimestamp != Date::distantPast();
        }));
    }
    ASSERT_EQ(ordered(), (std::vector<std::string>{"first", "third", "second"}));
    // Raised without focus: the stacking order is no longer the order of use.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(desktop->connection(), windows[1], XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(desktop->connection());
    ASSERT_TRUE(
        runUntil([&] { return platform->session->clientsFrontToBack().front()->window == windows[1]; }));
    std::vector<ProcessIdentifier> terminated;
    const auto terminations = platform->workspace->notificationCenter().addObserver(
        WorkspaceNotification::didTerminateApplication, [&](const Notification& notification) {
            if (auto* application =
                    notification.userInfoValue<RunningApplication>(WorkspaceNotification::applicationKey)) {
                terminated.push_back(application->processIdentifier);
            }
        });

    ASSERT_TRUE(desktop->replaceWindowManager([] { QCoreApplication::processEvents(); }));
    // Waited on without the tracker: each ordering counts the windows it misses, and the new window
    // manager lists the windows one by one.
    ASSERT_TRUE(runUntil([&] { return recency.enumeration.enumerateSwitchableWindows().size() == 3; }));
    // The new window manager may focus a window of its own choosing: that one is then first.
    std::vector<std::string> expected{"first", "third", "second"};
    if (const std::string active = desktop->title(desktop->activeWindow()); !active.empty()) {
        std::erase(expected, active);
        expected.insert(expected.begin(), active);
    }
    EXPECT_TRUE(runUntil([&] { return ordered() == expected; })) << ::testing::PrintToString(ordered());
    EXPECT_EQ(terminated, std::vector<ProcessIdentifier>{});
    platform->workspace->notificationCenter().removeObserver(terminations);
}

} // namespace
} // namespace wendlo::testing
