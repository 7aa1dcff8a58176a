#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wendlo::testing {

// A private Wayland desktop for tests and benchmarks: a headless sway (one output, HEADLESS-1, of
// `outputWidth`×`outputHeight`, no input devices, the pixman renderer, no Xwayland, no key bindings
// but those a test gives) and real foot windows, all run as an unprivileged user of the tests' own
// (`userName`, created on first use when the tests run as root, as in CI: sway refuses to run as
// root), with a private runtime folder (XDG_RUNTIME_DIR, owned by that user, mode 0700). A test run
// by an ordinary user runs them as itself.
//
// The desktop is read and driven through sway's IPC socket, as `swaymsg` does (the tree, commands);
// every wait has a deadline and wakes on sway's window events, never on a sleep. The destructor
// stops exactly the processes this fixture started, by their ids, clients first; each leads a
// process group of its own and dies with the test process however that ends (see ChildProcesses.h).
//
// Start one per test program (`shared()`), and stop each test's clients at its end so that the next
// test starts from an empty desktop.
class SwayDesktop {
public:
    using Deadline = std::chrono::milliseconds;
    static constexpr Deadline defaultDeadline{5000};
    static constexpr int outputWidth = 1280;
    static constexpr int outputHeight = 720;
    static constexpr const char* userName = "wendlo-test";

    // Starts a desktop whose sway configuration also holds `configuration` (lines such as
    // "bindsym Mod1+Tab exec …"); nothing, with the reason in `whyNot`, when sway is missing or fails.
    static std::unique_ptr<SwayDesktop> start(std::string& whyNot,
                                              const std::vector<std::string>& configuration = {});
    // One desktop for the whole program, started on first use; null when it cannot be.
    static SwayDesktop* shared(std::string& whyNot);
    // `program` where the desktop's user may run it: itself when every folder above it lets others
    // through, else a link to it (or a copy, on another file system) in a folder of this test
    // process's own that does, removed when the process ends. A build in a private folder (a fresh
    // clone in `mktemp -d`) is otherwise out of that user's reach.
    static std::string programForDesktopUser(const std::string& program);
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    // The compositor's socket as an absolute path, for WAYLAND_DISPLAY or WaylandConnection::open.
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    // Sway's IPC socket, for SWAYSOCK.
    const std::string& swaySocket() const { return swaySocket_; }
    const std::string& runtimeFolder() const { return runtimeFolder_; }
    // What a program run on this desktop gets (WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR, HOME),
    // for a program the test starts itself.
    std::vector<std::string> environment() const;

    // A window of this desktop as sway's tree shows it.
    struct Window {
        std::int64_t id = 0; // sway's container id
        std::string appId;
        std::string title;
        bool focused = false;
        bool visible = false;
        pid_t process = 0;
    };

    // Runs `foot --app-id=APP_ID --title=TITLE` (a terminal running `sleep`) and waits until sway
    // shows its window with that app id and title. Answers its process id; -1 when it failed to start
    // or did not show in time.
    pid_t startFoot(const std::string& appId, const std::string& title, Deadline deadline = defaultDeadline);
    // Runs any program as the desktop's user, on this desktop, without waiting; its standard error
    // goes to `errorPath` when one is given.
    pid_t startProgram(const std::vector<std::string>& command,
                       const std::vector<std::string>& environment = {}, const std::string& errorPath = {});
    // Stops a process this fixture started (SIGTERM to its group, SIGKILL after two seconds) and waits
    // until sway shows none of its windows.
    void stopClient(pid_t process, Deadline deadline = defaultDeadline);
    void stopAllClients();

    // Reads, each one round trip on the IPC socket.
    nlohmann::json tree();
    // Every window, in the tree's order (workspaces, then tiling before floating).
    std::vector<Window> windows();
    std::optional<Window> focusedWindow();
    std::optional<Window> windowWithAppId(const std::string& appId);
    // Runs sway commands as `swaymsg` does; true when every one succeeded.
    bool command(const std::string& commands);
    // Focuses the window with `appId` through sway's own command and waits until it has the focus.
    bool focus(const std::string& appId, Deadline deadline = defaultDeadline);

    // Waits until `condition` holds, re-checking whenever sway reports a change of its windows or
    // workspaces; answers whether it held by the deadline.
    bool waitUntil(const std::function<bool()>& condition, Deadline deadline = defaultDeadline);

    struct Processes {
        pid_t compositor = -1;
        uid_t user = 0;
        gid_t group = 0;
    };
    SwayDesktop(Processes processes, std::string runtimeFolder, std::string waylandDisplay,
                std::string swaySocket, int commandSocket, int eventSocket);

private:
    std::vector<std::string> asDesktopUser(const std::vector<std::string>& command) const;

    Processes processes_;
    std::string runtimeFolder_;
    std::string waylandDisplay_;
    std::string swaySocket_;
    int commandSocket_ = -1;
    int eventSocket_ = -1;
    std::vector<pid_t> clients_;
};

} // namespace wendlo::testing
