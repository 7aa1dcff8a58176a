/*
 * Runs a throw-away X server with a window manager on it, and drives and inspects that display
 * over one xcb connection. A desktop is built server first, then connection, then window manager,
 * and is handed out only once the manager has announced itself and, for stock bindings, grabbed
 * its keys. Changes go out as requests or root-window messages that return before they take
 * effect; reads ask the server afresh, and `waitUntil` repeats such reads until the display has
 * caught up. The recorded process ids and reported windows decide what has to be stopped and
 * waited for at the end.
 */
#include "X11TestDesktop.h"

#include "ChildProcesses.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace wendlo::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Openbox without any key or mouse binding, one desktop, new windows focused.
constexpr const char* windowManagerConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

// i3's defaults (focus follows the mouse) without a bar, key bindings or programs of its own. The
// first line keeps i3 from taking the file for an old format and converting it (with a bar).
constexpr const char* i3Configuration = R"(# i3 config file (v4)
font pango:monospace 8
)";

bool executableOnPath(const std::string& name) {
    return findProgram(name).has_value();
}

// `program` with `environment` over the test's own, its standard output read through a pipe when asked.
Child spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, bool captureOutput,
            const std::string& errorPath = "/dev/null") {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildStart start;
    start.environment = environment;
    start.captureOutput = captureOutput;
    start.errorPath = errorPath;
    return startChild(command, start);
}

// Reads from `fd` until `wanted` appears or the deadline passes.
bool readUntil(int fd, const std::string& wanted, Clock::time_point deadline, std::string* text = nullptr) {
    // The whole text so far is searched each time, so a `wanted` split over two reads is still
    // found. Bytes that arrived after it in the same read stay in the result.
    std::string received;
    while (received.find(wanted) == std::string::npos) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Less than a millisecond left counts as zero here, which keeps a zero or negative timeout
        // from reaching poll, where a negative one would wait without end.
        if (remaining.count() <= 0) {
            return false;
        }
        pollfd descriptor{fd, POLLIN, 0};
        // A timeout or an interrupted poll is no failure by itself: the loop goes back to the
        // deadline check, which decides.
        if (::poll(&descriptor, 1, int(remaining.count())) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // End of file means that the writers are gone, so a child that dies early ends the wait at
        // once instead of using up the deadline.
        if (count <= 0) {
            return false;
        }
        received.append(buffer, std::size_t(count));
    }
    // Written only on success; after a failure the caller's string is as it was.
    if (text) {
        *text = received;
    }
    return true;
}

// Frees an xcb reply, which the library allocates with malloc, at the end of the scope. A null
// reply is fine, as free ignores it. Do not copy one: both copies would free the same pointer.
template <class T>
struct Freed {
    T* pointer;
    ~Freed() { std::free(pointer); }
};

} // namespace

const char* X11TestDesktop::testClientPath() {
    return WENDLO_X11_TEST_CLIENT;
}

// Starts Xvfb and connects to it, leaving the window manager to the caller. `folder` is set as
// soon as the directory exists, but only the returned desktop takes over the process, the
// connection and the folder.
std::unique_ptr<X11TestDesktop> X11TestDesktop::startServer(std::string& whyNot, std::string& folder) {
    if (!executableOnPath("Xvfb")) {
        whyNot = "Xvfb is not installed (scripts/install-dependencies installs it)";
        return nullptr;
    }
    // A writable array, not a string literal, because mkdtemp replaces the X characters in place.
    char folderTemplate[] = "/tmp/wendlo-x11-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        whyNot = "cannot make a temporary folder";
        return nullptr;
    }
    folder = folderTemplate;

    // Xvfb chooses a free display number itself and writes it to this pipe, so desktops running
    // side by side cannot pick the same one. The read end is closed on exec; the write end has to
    // survive it, since Xvfb gets its number as an argument. The test closes its own copy after
    // the spawn, for otherwise it would hold the pipe open and never see end of file.
    int displayPipe[2];
    if (::pipe(displayPipe) != 0) {
        whyNot = "cannot make a pipe";
        return nullptr;
    }
    ::fcntl(displayPipe[0], F_SETFD, FD_CLOEXEC);
    const Child server = spawn(
        "Xvfb",
        {"-displayfd", std::to_string(displayPipe[1]), "-nolisten", "tcp", "-screen", "0", "1600x1200x24"},
        {}, false);
    ::close(displayPipe[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The newline marks a complete number: without it, "1" could be taken for the start of "12".
    const bool started = server.process > 0 && readUntil(displayPipe[0], "\n", deadline, &number);
    ::close(displayPipe[0]);
    if (!started) {
        stopAndReap(server.process);
        whyNot = "Xvfb did not start";
        return nullptr;
    }
    // Drops the line end, so "99\n" becomes "99" and the display ":99".
    number.erase(number.find_last_not_of(" \n") + 1);
    const std::string display = ":" + number;

    // xcb_connect answers a connection object even when it fails, so the error has to be asked
    // for, and the failed object still has to be disconnected.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        stopAndReap(server.process);
        whyNot = "cannot connect to the new Xvfb display " + display;
        return nullptr;
    }
    // No window manager yet, hence -1. From here on the destructor does the cleaning up, so
    // callers can simply return null on a later failure.
    return std::make_unique<X11TestDesktop>(server.process, -1, display, folder, connection);
}

// Follows the root's property to the manager's check window and requires that window to name
// itself. A property left behind by a manager that is gone fails this test, because its window no
// longer answers. With `withClientList` the root must also carry a client list, though an empty
// one will do.
bool X11TestDesktop::waitForWindowManager(std::chrono::seconds deadline, bool withClientList) {
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    return waitUntil(
        [&] {
            const auto window = cardinals(root(), check);
            if (!window || window->empty()) {
                return false;
            }
            const auto self = cardinals((*window)[0], check);
            // The client list comes once the manager manages the screen, after the check window.
            return self && !self->empty() && (*self)[0] == (*window)[0] &&
                   (!withClientList || cardinals(root(), atom("_NET_CLIENT_LIST")).has_value());
        },
        deadline);
}

// Checks everything that needs no server first, then starts the server, writes the configuration
// and spawns the manager. Each return of null after `startServer` has succeeded destroys
// `desktop`, which stops what was already running.
std::unique_ptr<X11TestDesktop> X11TestDesktop::start(std::string& whyNot, WindowManagerKeys keys,
                                                      WindowManager windowManager) {
    const std::string managerName = windowManager == WindowManager::i3 ? "i3" : "openbox";
    if (!executableOnPath(managerName)) {
        whyNot = managerName + " is not installed (scripts/install-dependencies installs it)";
        return nullptr;
    }
    if (windowManager == WindowManager::i3 && keys == WindowManagerKeys::stock) {
        whyNot = "i3 runs here only without key bindings";
        return nullptr;
    }
    std::string folder;
    auto desktop = startServer(whyNot, folder);
    if (!desktop) {
        return nullptr;
    }
    std::vector<std::string> command;
    if (windowManager == WindowManager::i3) {
        const std::string configuration = folder + "/i3.config";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // i3 is spawned. The socket lies in the desktop's own folder and goes away with it.
        std::ofstream(configuration) << i3Configuration << "ipc-socket " << folder << "/i3-ipc\n";
        command = {"i3", "-c", configuration};
    } else {
        std::string configuration = "/etc/xdg/openbox/rc.xml";
        if (keys == WindowManagerKeys::none) {
            configuration = folder + "/rc.xml";
            std::ofstream(configuration) << windowManagerConfiguration;
        }
        command = {"openbox", "--sm-disable", "--config-file", configuration};
    }
    // Kept because `replaceWindowManager` runs the same command again with `--replace` added.
    desktop->windowManagerCommand_ = command;
    // Stored before the wait, so that a manager which never takes the display is still stopped by
    // the destructor.
    desktop->windowManager_ = desktop->spawnWindowManager({});
    if (!desktop->waitForWindowManager(std::chrono::seconds(10))) {
        whyNot = managerName + " did not take the display";
        return nullptr;
    }
    if (keys == WindowManagerKeys::stock && !desktop->waitForWindowManagerKeyGrabs()) {
        whyNot = "openbox did not grab its keys";
        return nullptr;
    }
    return desktop;
}

// Builds the command line from windowManagerCommand_, whose first element is the program. That
// vector must not be empty; `start` fills it before the first call.
pid_t X11TestDesktop::spawnWindowManager(const std::vector<std::string>& extraArguments) {
    std::vector<std::string> arguments(windowManagerCommand_.begin() + 1, windowManagerCommand_.end());
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // The system's data folders whatever a test set them to: openbox ends without its themes.
    return spawn(windowManagerCommand_.front(), arguments,
                 {"DISPLAY=" + displayName_, "XDG_CACHE_HOME=" + temporaryFolder_,
                  "XDG_CONFIG_HOME=" + temporaryFolder_, "XDG_DATA_DIRS=/usr/local/share:/usr/share"},
                 false)
        .process;
}

// Success needs three things at once: the old process has exited, the root names a different check
// window, and every window managed before is listed again. Looking at the client list alone could
// succeed too early, on the list that the old manager left.
bool X11TestDesktop::replaceWindowManager(const std::function<void()>& whileWaiting, Deadline deadline) {
    const std::vector<xcb_window_t> managed = clientList();
    const auto checkBefore = cardinals(root_, atom("_NET_SUPPORTING_WM_CHECK"));
    // Remembered here because the next line overwrites windowManager_, after which the destructor
    // knows only the new process.
    const pid_t before = windowManager_;
    windowManager_ = spawnWindowManager({"--replace"});
    if (windowManager_ <= 0) {
        return false;
    }
    bool ended = false;
    const bool done = waitUntil(
        [&] {
            whileWaiting();
            int status = 0;
            // waitpid reports an exit just once, so the result is latched and the call is skipped
            // afterwards; asking again would fail and turn `ended` back to false.
            ended = ended || ::waitpid(before, &status, WNOHANG) == before;
            const auto check = cardinals(root_, atom("_NET_SUPPORTING_WM_CHECK"));
            const std::vector<xcb_window_t> clients = clientList();
            return ended && check && check != checkBefore &&
                   std::all_of(managed.begin(), managed.end(), [&](xcb_window_t window) {
                       return std::find(clients.begin(), clients.end(), window) != clients.end();
                   });
        },
        deadline);
    // Only when the old manager was not reaped above: once it is, its id may belong to another
    // process.
    if (!ended) {
        stopAndReap(before);
    }
    return done;
}

// Openbox goes through `start`. The others share the path below: server, private home, whatever
// the manager needs in place beforehand, then the manager and the two waits.
std::unique_ptr<X11TestDesktop> X11TestDesktop::startStock(std::string& whyNot, StockWindowManager manager) {
    if (manager == StockWindowManager::openbox) {
        return start(whyNot, WindowManagerKeys::stock);
    }
    // `grabbedKey` is the key that, together with Alt, is probed at the end to learn that the
    // bindings are active.
    struct Launch {
        std::string program;
        std::vector<std::string> arguments;
        std::uint8_t grabbedKey;
    };
    constexpr std::uint8_t tab = 23, space = 65; // in the server's evdev key codes
    const Launch launch = [&]() -> Launch {
        switch (manager) {
        case StockWindowManager::icewm:
            return {"icewm", {}, tab};
        case StockWindowManager::fluxbox:
            return {"fluxbox", {}, tab};
        case StockWindowManager::xfwm4:
            return {"xfwm4", {"--compositor=off"}, tab};
        case StockWindowManager::i3:
            return {"i3", {"-c", "/etc/i3/config"}, space};
        case StockWindowManager::openbox:
            break;
        }
        // The switch leaves openbox to this line, but the early return above has already dealt
        // with it.
        return {"openbox", {}, tab};
    }();
    if (!executableOnPath(launch.program)) {
        whyNot = launch.program + " is not installed (scripts/install-dependencies installs it)";
        return nullptr;
    }
    std::string folder;
    auto desktop = startServer(whyNot, folder);
    if (!desktop) {
        return nullptr;
    }
    // A home of its own: the manager writes its first-run files there, and reads the system's stock
    // configuration since it finds none of the user's.
    std::vector<std::string> environment{"DISPLAY=" + desktop->displayName_, "HOME=" + folder,
                                         "XDG_CACHE_HOME=" + folder,
                                         "XDG_CONFIG_HOME=" + folder + "/.config"};
    if (manager == StockWindowManager::fluxbox) {
        // As startfluxbox sets a new user up: without them fluxbox forks an updater of its files, a
        // child that can outlive it.
        std::error_code ignored;
        // Failures are ignored: when a file cannot be copied, fluxbox starts without it.
        std::filesystem::create_directories(folder + "/.fluxbox", ignored);
        for (const char* file : {"init", "keys"}) {
            std::filesystem::copy_file(std::string("/etc/X11/fluxbox/") + file, folder + "/.fluxbox/" + file,
                                       ignored);
        }
    }
    if (manager == StockWindowManager::xfwm4) {
        // Xfwm4 reads its key bindings from xfconf, which a session bus of the desktop's own starts.
        if (!executableOnPath("dbus-daemon")) {
            whyNot = "dbus-daemon is not installed";
            return nullptr;
        }
        // `--nofork` keeps the bus in the process that was spawned, so the id recorded below is
        // the one to stop. Its address comes as one line on standard output, which is why the
        // output is captured here.
        const Child bus = spawn("dbus-daemon", {"--session", "--nofork", "--print-address=1"}, {}, true);
        std::string address;
        const bool ready =
            bus.process > 0 && readUntil(bus.output, "\n", Clock::now() + std::chrono::seconds(10), &address);
        if (bus.output >= 0) {
            ::close(bus.output);
        }
        // Recorded before the readiness check, so that a bus which started but gave no address is
        // stopped too.
        desktop->sessionBus_ = bus.process;
        if (!ready) {
            whyNot = "the session bus did not start";
            return nullptr;
        }
        // The address has to lose its line end before it goes into the manager's environment.
        address.erase(address.find_last_not_of(" \n") + 1);
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    }
    // No accessibility bus: the session bus would start it, and it would outlive the desktop.
    environment.push_back("NO_AT_BRIDGE=1");
    environment.push_back("GTK_A11Y=none");
    desktop->windowManager_ = spawn(launch.program, launch.arguments, environment, false).process;
    // Some managers publish no client list before their first client.
    if (!desktop->waitForWindowManager(std::chrono::seconds(10), false)) {
        whyNot = launch.program + " did not take the display";
        return nullptr;
    }
    if (!desktop->waitForWindowManagerKeyGrabs(launch.grabbedKey)) {
        whyNot = launch.program + " did not grab its keys";
        return nullptr;
    }
    return desktop;
}

// Probes by trying to take the same grab: the server refuses a key and modifier combination that
// another client already holds, so an error is the sign of success.
bool X11TestDesktop::waitForWindowManagerKeyGrabs(std::uint8_t keyCode, Deadline deadline) {
    // A manager grabs its bindings after it manages the screen: wait until its Alt+key is taken.
    return waitUntil(
        [&] {
            xcb_generic_error_t* error = xcb_request_check(
                connection_, xcb_grab_key_checked(connection_, 0, root_, XCB_MOD_MASK_1, keyCode,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            // The grab was free and is now this connection's own. It has to be given back at once,
            // and flushed, or the manager would be refused its binding. Grabs cause no property
            // change, so it is the short poll in `waitUntil` that brings about the next try.
            if (!error) {
                xcb_ungrab_key(connection_, keyCode, root_, XCB_MOD_MASK_1);
                xcb_flush(connection_);
            }
            std::free(error);
            return error != nullptr;
        },
        deadline);
}

// Starts once and remembers the outcome: after a failure, every later call answers null with the
// same reason and does not try again. The desktop is destroyed when the program exits normally.
X11TestDesktop* X11TestDesktop::shared(std::string& whyNot) {
    static std::string reason;
    static std::unique_ptr<X11TestDesktop> desktop = start(reason);
    whyNot = reason;
    return desktop.get();
}

// Takes ownership of the processes, the folder and the connection, which must be a working one
// since its setup is read here.
X11TestDesktop::X11TestDesktop(pid_t server, pid_t windowManager, std::string displayName,
                               std::string temporaryFolder, xcb_connection_t* connection)
    : server_(server), windowManager_(windowManager), displayName_(std::move(displayName)),
      temporaryFolder_(std::move(temporaryFolder)), connection_(connection) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Property changes on the root report a new client list, active window or current desktop;
    // substructure events report child windows coming and going. They serve to wake `waitUntil`.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

// Clients go first, while there is still a display for them, and the server goes last of the
// processes. Nothing waits for the client list here, unlike `stopClient`, as the whole desktop is
// ending. The folder is removed after the processes that use it have been stopped.
X11TestDesktop::~X11TestDesktop() {
    for (const pid_t client : std::exchange(clients_, {})) {
        stopAndReap(client);
    }
    xcb_disconnect(connection_);
    stopAndReap(windowManager_);
    stopAndReap(sessionBus_);
    stopAndReap(server_);
    std::error_code ignored;
    std::filesystem::remove_all(temporaryFolder_, ignored);
}

// Creates the atom when the server does not know the name yet; 0 means that the request failed.
// Nothing is cached, so each call is a round trip on top of the property read it serves.
xcb_atom_t X11TestDesktop::atom(const std::string& name) {
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.c_str()), nullptr)};
    return reply.pointer ? reply.pointer->atom : 0;
}

// Reads any property of 32-bit items, whatever its type, so windows and atoms come through as
// well. No value means that the property or the window is missing or the format differs; a
// property that exists but is empty gives an empty vector.
std::optional<std::vector<std::uint32_t>> X11TestDesktop::cardinals(xcb_window_t window,
                                                                    xcb_atom_t property) {
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr)};
    if (!reply.pointer || reply.pointer->type == 0 || reply.pointer->format != 32) {
        return std::nullopt;
    }
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.pointer));
    // The length is in bytes: 12 bytes make three values. The request above counts in 32-bit
    // units, so at most 65536 values are returned.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.pointer) / 4);
}

// Asks for property events on each listed window not seen before, so that a title or state change
// wakes `waitUntil`. The event mask belongs to this connection alone and leaves the client's own
// selection as it is.
void X11TestDesktop::watchClients() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (const xcb_window_t window : clientList()) {
        if (std::find(watched_.begin(), watched_.end(), window) == watched_.end()) {
            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
            watched_.push_back(window);
        }
    }
    xcb_flush(connection_);
}

// The condition is tested at least once, even with a deadline of zero. It may run many times, so
// it should be cheap and bear repetition.
bool X11TestDesktop::waitUntil(const std::function<bool()>& condition, Deadline deadline) {
    const auto end = Clock::now() + deadline;
    // A change the condition's own reads queued is not seen on the socket: wake now and then anyway.
    constexpr int longestWait = 25;
    while (true) {
        // Before the condition, so that a change made just after the check already produces an
        // event.
        watchClients();
        if (condition()) {
            return true;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (remaining.count() <= 0) {
            return false;
        }
        // Sleeps until the socket has data, for at most 25 ms: with 4000 ms remaining it waits up
        // to 25, with 7 remaining up to 7.
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::min<long>(remaining.count(), longestWait)));
        // Events only serve to wake the loop, so they are emptied out unread. Errors from
        // unchecked requests, such as one for a window that has just closed, end here too. Code
        // that reads events from this same connection would lose them to this loop.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }
}

// A missing list and an empty one look the same here; `waitForWindowManager` needs the difference
// and reads the property itself.
std::vector<xcb_window_t> X11TestDesktop::clientList() {
    auto windows = cardinals(root_, atom("_NET_CLIENT_LIST"));
    return windows ? std::vector<xcb_window_t>(windows->begin(), windows->end())
                   : std::vector<xcb_window_t>{};
}

// 0 when the property is missing or empty, or when it names no window.
xcb_window_t X11TestDesktop::activeWindow() {
    auto window = cardinals(root_, atom("_NET_ACTIVE_WINDOW"));
    return window && !window->empty() ? (*window)[0] : 0;
}

std::string X11TestDesktop::title(xcb_window_t window) {
    // _NET_WM_NAME, else the legacy name (all that xterm sets).
    for (const xcb_atom_t name : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr)};
        // A missing property comes back with format 0, which moves on to the legacy name. An empty
        // _NET_WM_NAME of format 8 still counts and gives an empty title.
        if (reply.pointer && reply.pointer->format == 8) {
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.pointer)),
                               std::size_t(xcb_get_property_value_length(reply.pointer)));
        }
    }
    return {};
}

// No value means that the window manager has not set the state, which is how `waitUntilManaged`
// tells an unmanaged window.
std::optional<std::uint32_t> X11TestDesktop::managedState(xcb_window_t window) {
    const auto state = cardinals(window, atom("WM_STATE"));
    return state && !state->empty() ? std::optional((*state)[0]) : std::nullopt;
}

std::optional<std::uint32_t> X11TestDesktop::screenPixel(int x, int y) {
    Freed<xcb_get_image_reply_t> reply{
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(x),
                                          std::int16_t(y), 1, 1, ~0u),
                            nullptr)};
    // A position outside the screen makes the request fail and gives no value.
    if (!reply.pointer || xcb_get_image_data_length(reply.pointer) < 4) {
        return std::nullopt;
    }
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(reply.pointer), 4);
    // A pixel of depth 24 takes four bytes, one of them padding; the mask drops it, so 0xFF112233
    // becomes 0x112233.
    return pixel & 0xFFFFFF;
}

// The title must match exactly, and with duplicates the first in client list order wins. The
// result of the wait is not needed, since `found` stays empty when the deadline passes.
std::optional<xcb_window_t> X11TestDesktop::waitForClientTitled(const std::string& wanted,
                                                                Deadline deadline) {
    std::optional<xcb_window_t> found;
    waitUntil(
        [&] {
            for (const xcb_window_t window : clientList()) {
                if (title(window) == wanted) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        deadline);
    return found;
}

// Records the process but no windows. `windowsOf` is therefore empty for it, `waitUntilManaged`
// holds at once, and `stopClient` does not wait for its windows to vanish.
pid_t X11TestDesktop::startProgram(const std::string& path, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   const std::string& errorPath) {
    std::vector<std::string> overrides{"DISPLAY=" + displayName_};
    overrides.insert(overrides.end(), environment.begin(), environment.end());
    const Child program =
        spawn(path, arguments, overrides, false, errorPath.empty() ? "/dev/null" : errorPath);
    if (program.process > 0) {
        clients_.push_back(program.process);
    }
    return program.process;
}

pid_t X11TestDesktop::startClient(const std::vector<std::string>& arguments, Deadline deadline) {
    const Child client = spawn(testClientPath(), arguments, {"DISPLAY=" + displayName_}, true);
    if (client.process <= 0) {
        return -1;
    }
    // Must come before the wait for "ready": `stopClient` ignores processes that are not in this
    // list, so the failure path below depends on it.
    clients_.push_back(client.process);
    std::string line;
    const bool ready =
        readUntil(client.output, "\n", Clock::now() + deadline, &line) && line.starts_with("ready");
    ::close(client.output);
    if (!ready) {
        stopClient(client.process, deadline);
        return -1;
    }
    std::vector<xcb_window_t>& windows = windowsByClient_[client.process];
    // Parsing begins after the five letters of "ready". For "ready 4194305 4194306\n" the first
    // number ends at 13 and the second at 21, where only the line end is left.
    std::size_t position = 5;
    while (position < line.size()) {
        char* end = nullptr;
        const unsigned long window = std::strtoul(line.c_str() + position, &end, 10);
        // No digits were consumed, so the rest holds no further number; without this check the
        // loop would stay at the same position forever.
        if (end == line.c_str() + position) {
            break;
        }
        windows.push_back(xcb_window_t(window));
        position = std::size_t(end - line.c_str());
    }
    return client.process;
}

// Does nothing for a process that is not recorded, so a second call for the same one is harmless.
// The entry is removed before the process is reaped, which keeps the destructor from signalling an
// id that may have been reused.
void X11TestDesktop::stopClient(pid_t process, Deadline deadline) {
    const auto found = std::find(clients_.begin(), clients_.end(), process);
    if (found == clients_.end()) {
        return;
    }
    clients_.erase(found);
    // Copied before the map entry is erased, since the wait below still needs the windows.
    const std::vector<xcb_window_t> owned = windowsOf(process);
    windowsByClient_.erase(process);
    stopAndReap(process);
    waitUntil(
        [&] {
            const auto clients = clientList();
            return std::none_of(owned.begin(), owned.end(), [&](xcb_window_t window) {
                return std::find(clients.begin(), clients.end(), window) != clients.end();
            });
        },
        deadline);
}

std::vector<xcb_window_t> X11TestDesktop::windowsOf(pid_t client) const {
    const auto found = windowsByClient_.find(client);
    return found == windowsByClient_.end() ? std::vector<xcb_window_t>{} : found->second;
}

// Both conditions are needed, as the list and the window's own state are separate properties that
// need not change together. Any state counts, so a minimized window is managed too.
bool X11TestDesktop::waitUntilManaged(pid_t client, Deadline deadline) {
    const std::vector<xcb_window_t> windows = windowsOf(client);
    return waitUntil(
        [&] {
            const auto clients = clientList();
            return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
                return std::find(clients.begin(), clients.end(), window) != clients.end() &&
                       managedState(window).has_value();
            });
        },
        deadline);
}

void X11TestDesktop::stopAllClients() {
    // Ends even when a wait times out, because each `stopClient` removes its entry first. The most
    // recently started client goes first.
    while (!clients_.empty()) {
        stopClient(clients_.back());
    }
}

// The event is sent to the root, with the mask that a window manager selects there, while `window`
// names the window that the request is about. Unset data words are zero. Nothing here tells
// whether the manager acted on it, so callers have to wait for the effect.
void X11TestDesktop::sendRootMessage(xcb_window_t window, const std::string& type, std::uint32_t data0,
                                     std::uint32_t data1) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    message.data.data32[0] = data0;
    message.data.data32[1] = data1;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void X11TestDesktop::activate(xcb_window_t window) {
    sendRootMessage(window, "_NET_ACTIVE_WINDOW", 2 /* a pager */, XCB_CURRENT_TIME);
}

bool X11TestDesktop::setDesktopCount(std::uint32_t count) {
    sendRootMessage(root_, "_NET_NUMBER_OF_DESKTOPS", count);
    return waitUntil([&] {
        const auto number = cardinals(root_, atom("_NET_NUMBER_OF_DESKTOPS"));
        return number && !number->empty() && (*number)[0] == count;
    });
}

bool X11TestDesktop::switchToDesktop(std::uint32_t desktop) {
    sendRootMessage(root_, "_NET_CURRENT_DESKTOP", desktop);
    // A missing property gives no value, which equals no desktop number, so the wait goes on.
    return waitUntil([&] { return currentDesktop() == desktop; });
}

bool X11TestDesktop::moveToDesktop(xcb_window_t window, std::uint32_t desktop) {
    constexpr std::uint32_t sourcePager = 2;
    sendRootMessage(window, "_NET_WM_DESKTOP", desktop, sourcePager);
    return waitUntil([&] {
        const auto onDesktop = cardinals(window, atom("_NET_WM_DESKTOP"));
        return onDesktop && !onDesktop->empty() && (*onDesktop)[0] == desktop;
    });
}

std::optional<std::uint32_t> X11TestDesktop::currentDesktop() {
    const auto current = cardinals(root_, atom("_NET_CURRENT_DESKTOP"));
    return current && !current->empty() ? std::optional((*current)[0]) : std::nullopt;
}

// 3 asks for the iconic state, the value that `managedState` then reports. Returns without waiting
// for it.
void X11TestDesktop::minimize(xcb_window_t window) {
    sendRootMessage(window, "WM_CHANGE_STATE", 3);
}

void X11TestDesktop::movePointer(std::int16_t x, std::int16_t y) {
    // With the root as destination the coordinates are absolute, and no source window means that
    // the move happens wherever the pointer is.
    xcb_warp_pointer(connection_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0, x, y);
    xcb_flush(connection_);
}

void X11TestDesktop::resize(xcb_window_t window, std::uint16_t width, std::uint16_t height) {
    // The values must follow the order of the mask bits, width before height, and be 32 bits wide
    // each, hence the widening.
    const std::uint32_t size[] = {width, height};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection_);
}

// Sets only the name that `title` reads first and leaves the legacy one alone. The length is in
// bytes, not characters.
void X11TestDesktop::setTitle(xcb_window_t window, const std::string& title) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, std::uint32_t(title.size()), title.data());
    xcb_flush(connection_);
}

void X11TestDesktop::setClass(xcb_window_t window, const std::string& instance,
                              const std::string& className) {
    // Two strings in one property, each ended by a NUL that counts towards the length: "xterm" and
    // "XTerm" make 12 bytes.
    const std::string value = instance + '\0' + className + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(value.size()), value.data());
    xcb_flush(connection_);
}

} // namespace wendlo::testing

namespace wendlo::testing {

// Replaces the property with a single 32-bit value; `atom` creates the name if it is new, so a
// misspelt property is set without complaint.
void X11TestDesktop::setCardinal(xcb_window_t window, const std::string& property, std::uint32_t value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    xcb_flush(connection_);
}

} // namespace wendlo::testing
