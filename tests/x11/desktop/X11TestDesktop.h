#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo::testing {

// A private X desktop for tests and benchmarks: its own `Xvfb -displayfd N -nolisten tcp` and an
// openbox with a configuration that binds no keys (Alt+Tab, Alt+Shift+Tab and Alt+Space stay free),
// a connection of its own to drive and inspect it, and the test client started as separate processes.
// Every wait has a deadline and wakes on the display's events, never on a sleep. The destructor stops
// exactly the processes this fixture started, by their ids, clients first. Each leads a process group
// of its own and dies with the test process, however that ends (see ChildProcesses.h).
//
// Start one per test program (`shared()`), and stop each test's clients at its end so that the next
// test starts from an empty desktop.
class X11TestDesktop {
public:
    using Deadline = std::chrono::milliseconds;
    static constexpr Deadline defaultDeadline{5000};

    // Which key bindings openbox starts with: none, or those of the system's own configuration
    // (which binds Alt+Tab, Alt+Shift+Tab and Alt+Space); `start` then waits until they are grabbed.
    enum class WindowManagerKeys { none, stock };
    // openbox (new windows focused, focus moved only by clicks and requests), or i3 with its defaults
    // (tiling, and focus follows the mouse: a window the pointer enters is focused) but without key
    // bindings, bar or programs of its own; i3 comes only with WindowManagerKeys::none.
    enum class WindowManager { openbox, i3 };

    // Starts a desktop; nothing, with the reason in `whyNot`, when Xvfb or the window manager is
    // missing or fails.
    static std::unique_ptr<X11TestDesktop> start(std::string& whyNot,
                                                 WindowManagerKeys keys = WindowManagerKeys::none,
                                                 WindowManager windowManager = WindowManager::openbox);
    // The window managers people run, each with the configuration its Debian package installs;
    // `startStock` waits until the manager has grabbed its own Alt+Tab (i3: Alt+Space).
    enum class StockWindowManager { openbox, icewm, fluxbox, xfwm4, i3 };
    static std::unique_ptr<X11TestDesktop> startStock(std::string& whyNot, StockWindowManager manager);
    // One desktop for the whole program, started on first use; null when it cannot be.
    static X11TestDesktop* shared(std::string& whyNot);
    ~X11TestDesktop();

    // ":N", for the connection under test.
    const std::string& displayName() const { return displayName_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Runs the test client with `arguments` (see tests/x11/client) and waits for its "ready" line.
    // Answers its process id; -1 when it failed to start or did not get ready in time.
    pid_t startClient(const std::vector<std::string>& arguments, Deadline deadline = defaultDeadline);
    // Starts another openbox with `--replace` (as a person restarting the window manager does), waits
    // for the one before to exit and for the new one to manage the clients again, calling
    // `whileWaiting` at every turn (a test's event loop, which then sees each step as it happens).
    bool replaceWindowManager(const std::function<void()>& whileWaiting, Deadline deadline = defaultDeadline);
    // Waits until another client holds a passive grab of Alt+Tab on the root window.
    bool waitUntilAltTabIsGrabbed(Deadline deadline = defaultDeadline) {
        return waitForWindowManagerKeyGrabs(23, deadline);
    }
    // Runs any program with this display as $DISPLAY (and extra environment), without waiting; its
    // standard error goes to `errorPath` when one is given.
    pid_t startProgram(const std::string& path, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}, const std::string& errorPath = {});
    // Sends SIGTERM to a process this fixture started, and to its process group, and reaps it (SIGKILL
    // after two seconds); waits until none of its windows are in the client list any more.
    void stopClient(pid_t process, Deadline deadline = defaultDeadline);
    void stopAllClients();
    // The windows a test client reported, in the order of its arguments.
    std::vector<xcb_window_t> windowsOf(pid_t client) const;
    // Waits until every window of the client is in the client list with a WM_STATE.
    bool waitUntilManaged(pid_t client, Deadline deadline = defaultDeadline);
    static const char* testClientPath();

    // Waits until `condition` holds, re-checking whenever the fixture's connection sees a property
    // change on the root or on a client; answers whether it held by the deadline.
    bool waitUntil(const std::function<bool()>& condition, Deadline deadline = defaultDeadline);

    // Reads, each one round trip.
    std::vector<xcb_window_t> clientList();
    xcb_window_t activeWindow();
    std::string title(xcb_window_t window);
    std::optional<std::uint32_t> managedState(xcb_window_t window); // WM_STATE: 1 normal, 3 iconic
    // What the screen shows at a root position, as 0xRRGGBB (a true-colour screen of depth 24).
    std::optional<std::uint32_t> screenPixel(int x, int y);
    // The client window titled `title`, waiting for it to be managed.
    std::optional<xcb_window_t> waitForClientTitled(const std::string& title,
                                                    Deadline deadline = defaultDeadline);

    // Changes, as another client (a pager, a panel) would make them.
    void activate(xcb_window_t window);
    void setTitle(xcb_window_t window, const std::string& title);
    void setCardinal(xcb_window_t window, const std::string& property, std::uint32_t value);
    void setClass(xcb_window_t window, const std::string& instance, const std::string& className);
    void minimize(xcb_window_t window);
    // Desktops (workspaces), as a pager changes them; each waits until the window manager has done it.
    bool setDesktopCount(std::uint32_t count);
    bool switchToDesktop(std::uint32_t desktop);
    bool moveToDesktop(xcb_window_t window, std::uint32_t desktop);
    std::optional<std::uint32_t> currentDesktop();
    // Moves the pointer, as the mouse would.
    void movePointer(std::int16_t x, std::int16_t y);
    // A configure request, which the window manager carries out.
    void resize(xcb_window_t window, std::uint16_t width, std::uint16_t height);

    xcb_atom_t atom(const std::string& name);

    X11TestDesktop(pid_t server, pid_t windowManager, std::string displayName, std::string temporaryFolder,
                   xcb_connection_t* connection);

private:
    pid_t spawnWindowManager(const std::vector<std::string>& extraArguments);
    // Waits until another client holds Alt and the key (by default Tab).
    bool waitForWindowManagerKeyGrabs(std::uint8_t keyCode = 23, Deadline deadline = defaultDeadline);
    static std::unique_ptr<X11TestDesktop> startServer(std::string& whyNot, std::string& folder);
    bool waitForWindowManager(std::chrono::seconds deadline, bool withClientList = true);
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property);
    void watchClients();
    // A client message to the window manager, as the window-manager conventions send them.
    void sendRootMessage(xcb_window_t window, const std::string& type, std::uint32_t data0,
                         std::uint32_t data1 = 0);

    pid_t server_;
    pid_t windowManager_;
    std::vector<std::string> windowManagerCommand_;
    pid_t sessionBus_ = -1; // xfwm4's, for xfconf
    std::string displayName_;
    std::string temporaryFolder_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::vector<pid_t> clients_;
    std::map<pid_t, std::vector<xcb_window_t>> windowsByClient_;
    std::vector<xcb_window_t> watched_;
};

} // namespace wendlo::testing
