/*
 * Starts a headless sway in a private folder, learns its socket paths from a ready line that
 * sway's own configuration prints, and then talks to it over two connections to the IPC socket.
 * Requests and their replies use the command socket. The event socket carries only the
 * subscription and the events that follow it, so a reply is never mistaken for an event. The
 * waiting methods pass a condition to `waitUntil`, which evaluates it again after each event.
 * Started clients are recorded in `clients_`, and only recorded ones can be stopped.
 */
#include "SwayDesktop.h"

#include "ChildProcesses.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wendlo::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The message types of sway's IPC (the i3 IPC protocol): a request and its reply share a type,
// events have the high bit set.
enum class IpcMessage : std::uint32_t { runCommand = 0, subscribe = 2, getTree = 4 };
constexpr std::array<char, 6> ipcMagic{'i', '3', '-', 'i', 'p', 'c'};
// Magic, then two 32-bit numbers in host byte order, the payload's length and the message type: 6
// + 4 + 4 = 14 bytes.
constexpr std::size_t ipcHeaderSize = ipcMagic.size() + 8;

// The time left as a timeout for `poll`. Rounding up turns 0.4 ms into 1, so that the wait does
// not end just before the deadline. A deadline already past gives 0, since a negative timeout
// would make `poll` wait without limit.
int remainingMilliseconds(Clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// True also when the other end has hung up: the `read` that follows then reports the end of the
// stream.
bool readable(int descriptor, Clock::time_point end) {
    pollfd watched{descriptor, POLLIN, 0};
    int ready = 0;
    // The timeout is computed anew on every retry, so that signals cannot stretch the wait past
    // `end`.
    while ((ready = ::poll(&watched, 1, remainingMilliseconds(end))) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// Fills `bytes` completely or answers false: on the deadline, an error or the end of the stream.
// The deadline covers the whole read, however many pieces it arrives in. A count of 0 succeeds at
// once, which is what a message with an empty payload needs.
bool readExactly(int descriptor, char* bytes, std::size_t count, Clock::time_point end) {
    while (count > 0) {
        if (!readable(descriptor, end)) {
            return false;
        }
        const ssize_t got = ::read(descriptor, bytes, count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// Header and payload go out in one `send`, and a partial send counts as a failure. MSG_NOSIGNAL
// turns a write to a sway that has gone into an error; the default SIGPIPE would end the test
// program.
bool sendMessage(int socket, IpcMessage type, const std::string& payload) {
    std::string message(ipcMagic.begin(), ipcMagic.end());
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    const std::uint32_t kind = static_cast<std::uint32_t>(type);
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&kind), 4);
    message += payload;
    return ::send(socket, message.data(), message.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(message.size());
}

// One message's payload; none when nothing complete arrived by the deadline.
std::optional<std::string> receiveMessage(int socket, Clock::time_point end) {
    // The type field is read with the header but not looked at: which kind of message this is
    // follows from the socket it came on.
    std::array<char, ipcHeaderSize> header{};
    if (!readExactly(socket, header.data(), header.size(), end) ||
        !std::equal(ipcMagic.begin(), ipcMagic.end(), header.begin())) {
        return std::nullopt;
    }
    std::uint32_t length = 0;
    // Copied out because the field has no guaranteed alignment within the header's bytes.
    std::memcpy(&length, header.data() + ipcMagic.size(), 4);
    std::string payload(length, '\0');
    if (!readExactly(socket, payload.data(), payload.size(), end)) {
        return std::nullopt;
    }
    return payload;
}

// A connected stream socket that the caller must close, or -1. SOCK_CLOEXEC keeps it out of the
// programs started later.
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `sun_path` must also hold the terminating zero: with its 108 bytes on Linux, a path of 107
    // characters still fits and one of 108 is turned down.
    if (path.size() >= sizeof(address.sun_path)) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor >= 0 &&
        ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The user the desktop runs as: the tests' own when they are not root; otherwise `userName`,
// created once (a system user without a home or a login shell).
std::optional<std::pair<uid_t, gid_t>> desktopUser(std::string& whyNot) {
    if (::geteuid() != 0) {
        return std::pair(::geteuid(), ::getegid());
    }
    const auto lookUp = []() -> std::optional<std::pair<uid_t, gid_t>> {
        if (const passwd* entry = ::getpwnam(SwayDesktop::userName)) {
            return std::pair(entry->pw_uid, entry->pw_gid);
        }
        return std::nullopt;
    };
    // Looking first keeps `useradd` to the one run in which the user does not exist yet.
    if (auto user = lookUp()) {
        return user;
    }
    runToSuccess({"useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                  "--shell", "/usr/sbin/nologin", SwayDesktop::userName});
    // Another test program may have created it meanwhile: what counts is that it exists now.
    if (auto user = lookUp()) {
        return user;
    }
    whyNot = std::string("sway refuses to run as root, and the user ") + SwayDesktop::userName +
             " to run it as could not be created (useradd)";
    return std::nullopt;
}

// `command` as run by `user`. setpriv changes the user in place (no process of its own between the
// test and the program, as runuser would have), and asks again for the parent-death signal that a
// change of user clears.
std::vector<std::string> runAs(const std::vector<std::string>& command, uid_t user, gid_t group) {
    // An ordinary user's tests take this way out: `desktopUser` gave back their own id, and there
    // is nothing to change.
    if (user == ::geteuid()) {
        return command;
    }
    // The closing `--` ends setpriv's own options, so that those of `command` reach the program
    // untouched.
    std::vector<std::string> wrapped = {"setpriv",
                                        "--reuid=" + std::to_string(user),
                                        "--regid=" + std::to_string(group),
                                        "--clear-groups",
                                        "--pdeathsig",
                                        "KILL",
                                        "--"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

// Walks the tree depth first, adding a window before its descendants and tiled children before
// floating ones. The order of `windows` is thus the tree's. A null or unparsable `node` contains
// no keys and adds nothing.
void collectWindows(const nlohmann::json& node, std::vector<SwayDesktop::Window>& windows) {
    // Containers that hold a client's surface name its shell ("xdg_shell"); the others are splits.
    if (node.contains("shell") && node.contains("app_id")) {
        SwayDesktop::Window window;
        window.id = node.value("id", std::int64_t{0});
        // A null app id or name becomes an empty string, so that later comparisons need no special
        // case.
        window.appId = node["app_id"].is_string() ? node["app_id"].get<std::string>() : std::string();
        window.title = node["name"].is_string() ? node["name"].get<std::string>() : std::string();
        window.focused = node.value("focused", false);
        window.visible = node.value("visible", false);
        window.process = node.value("pid", pid_t{0});
        windows.push_back(std::move(window));
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (node.contains(children) && node[children].is_array()) {
            for (const nlohmann::json& child : node[children]) {
                collectWindows(child, windows);
            }
        }
    }
}

} // namespace

// Checks for the programs and the user first, so that the common reasons for having no desktop
// leave no folder or process behind. Then come the folder, the configuration, the process, the
// ready line and the two connections, each needing the one before.
std::unique_ptr<SwayDesktop> SwayDesktop::start(std::string& whyNot,
                                                const std::vector<std::string>& configuration) {
    if (!findProgram("sway")) {
        whyNot = "sway is not installed (scripts/install-dependencies installs it)";
        return nullptr;
    }
    if (!findProgram("foot")) {
        whyNot = "foot is not installed (scripts/install-dependencies installs it)";
        return nullptr;
    }
    const auto user = desktopUser(whyNot);
    if (!user) {
        return nullptr;
    }
    // `mkdtemp` replaces the six X in place, so from here on `folder` holds the real path. The
    // folder is given to the desktop's user because sway, running as that user, makes its sockets
    // in it.
    std::string folder = (fs::temp_directory_path() / "wendlo-sway.XXXXXX").string();
    if (!::mkdtemp(folder.data()) || ::chown(folder.c_str(), user->first, user->second) != 0 ||
        ::chmod(folder.c_str(), 0700) != 0) {
        whyNot = "cannot make a private runtime folder for sway: " + std::string(std::strerror(errno));
        return nullptr;
    }
    const std::string configurationPath = folder + "/config";
    {
        // The enclosing block closes the stream, so the configuration is completely written before
        // sway is started to read it.
        std::ofstream file(configurationPath);
        file << "output HEADLESS-1 mode " << outputWidth << "x" << outputHeight << " position 0 0\n"
             << "xwayland disable\n";
        for (const std::string& line : configuration) {
            file << line << "\n";
        }
        // Run once sway is up, with its sockets in the environment: the fixture's ready line.
        file << "exec printf 'ready %s %s\\n' \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\"\n";
    }
    ::chmod(configurationPath.c_str(), 0644);

    Processes processes{-1, user->first, user->second};
    ChildStart start;
    start.captureOutput = true;
    start.errorPath = folder + "/sway.log";
    // XDG_RUNTIME_DIR must be `folder`: sway reports only the name of its Wayland socket, and the
    // absolute path is later put together as `folder` plus that name.
    start.environment = {"XDG_RUNTIME_DIR=" + folder, "HOME=" + folder, "WLR_BACKENDS=headless",
                         "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "WAYLAND_DISPLAY=", "DISPLAY=",
                         // sway takes the path it is given when nothing is there yet.
                         "SWAYSOCK=" + folder + "/sway-ipc.sock"};
    const Child sway =
        startChild(runAs({"sway", "-c", configurationPath}, processes.user, processes.group), start);
    // No `SwayDesktop` exists yet whose destructor would remove the folder, so it is removed here.
    if (sway.process < 0) {
        whyNot = "cannot start sway";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return nullptr;
    }
    processes.compositor = sway.process;

    // The ready line, read until its end or the deadline.
    const auto end = Clock::now() + std::chrono::seconds(10);
    std::string output;
    // One byte at a time, because `readExactly` waits for the full count and the length of the
    // line is not known beforehand. All the bytes share one deadline of ten seconds, and sway
    // exiting early ends the loop at once.
    while (output.find('\n') == std::string::npos) {
        char byte = 0;
        if (!readExactly(sway.output, &byte, 1, end)) {
            break;
        }
        output += byte;
    }
    ::close(sway.output);
    std::string waylandName;
    std::string swaySocket;
    if (output.starts_with("ready ")) {
        // "ready wayland-1 /tmp/x/sway-ipc.sock" loses its first 6 characters and is split at the
        // first space into "wayland-1" and "/tmp/x/sway-ipc.sock". Later spaces stay part of the
        // path.
        const std::string rest = output.substr(6, output.find('\n') - 6);
        const auto space = rest.find(' ');
        waylandName = rest.substr(0, space);
        swaySocket = space == std::string::npos ? std::string() : rest.substr(space + 1);
    }
    const int commandSocket = swaySocket.empty() ? -1 : connectTo(swaySocket);
    const int eventSocket = swaySocket.empty() ? -1 : connectTo(swaySocket);
    // Made before the checks below on purpose of cleanup: on failure, returning null destroys this
    // object, which stops sway, closes whichever sockets were opened and removes the folder.
    auto desktop = std::make_unique<SwayDesktop>(processes, folder, folder + "/" + waylandName, swaySocket,
                                                 commandSocket, eventSocket);
    // The order matters: the subscription is sent only once both sockets are connected, and its
    // reply is consumed here. What `waitUntil` later reads from the event socket is therefore
    // events alone.
    if (waylandName.empty() || commandSocket < 0 || eventSocket < 0 ||
        !sendMessage(eventSocket, IpcMessage::subscribe, R"(["window","workspace"])") ||
        receiveMessage(eventSocket, Clock::now() + defaultDeadline).value_or("").find("true") ==
            std::string::npos) {
        // Must be read before the return, since the destructor of `desktop` deletes the folder
        // with the log in it.
        std::ifstream log(folder + "/sway.log");
        // At most the last 600 characters are reported: a log of 1000 is quoted from position 400,
        // a shorter one whole.
        std::string lastLines((std::istreambuf_iterator<char>(log)), {});
        whyNot =
            "sway did not start: " + lastLines.substr(lastLines.size() > 600 ? lastLines.size() - 600 : 0);
        return nullptr;
    }
    return desktop;
}

namespace {

// Whether others may run `path`: the file and every folder above it let them through.
bool reachableByOthers(const fs::path& path) {
    // `stat` follows symbolic links, so the permissions looked at are those of the target.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !(status.st_mode & S_IXOTH)) {
        return false;
    }
    // For /home/a/build/tool this looks at /home/a/build, /home/a, /home and /. On a folder the
    // execute bit is the right to pass through it.
    for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (::stat(folder.c_str(), &status) != 0 || !(status.st_mode & S_IXOTH)) {
            return false;
        }
        // The parent of "/" is "/" again, so without this the loop would not end.
        if (folder == folder.root_path()) {
            break;
        }
    }
    return true;
}

// A folder others may enter, made once for this process and removed when it ends.
class ReachableFolder {
public:
    // `mkdtemp` makes the folder for its owner alone. The added execute bits let others open a
    // file in it by name but not list it. When it cannot be made, `path_` stays empty, and users
    // of the class must check for that.
    ReachableFolder() {
        char folderTemplate[] = "/tmp/wendlo-test-programs-XXXXXX";
        if (::mkdtemp(folderTemplate)) {
            path_ = folderTemplate;
            fs::permissions(path_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        }
    }
    ~ReachableFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

std::string SwayDesktop::programForDesktopUser(const std::string& program) {
    const fs::path source = fs::absolute(program);
    // Without root the desktop runs as the tests' own user, so the question of what others may
    // reach does not arise.
    if (::geteuid() != 0 || reachableByOthers(source)) {
        return source.string();
    }
    // Static inside the function, so the folder is made only when a program first needs it and
    // lasts until the process exits, as long as the returned paths may be in use.
    static ReachableFolder folder;
    if (folder.path().empty()) {
        return source.string();
    }
    // The target goes by the file name alone, so asking again for the same program finds the link
    // made the first time.
    const fs::path target = folder.path() / source.filename();
    std::error_code error;
    if (!fs::exists(target, error)) {
        fs::create_hard_link(source, target, error);
        if (error) {
            fs::copy_file(source, target, error);
        }
    }
    return target.string();
}

// Both statics are initialised once, so a failed start is not tried again: every later call gets
// null and the same reason. After a successful start `whyNot` is set to an empty string. `reason`
// has to be declared first, because `start` writes to it.
SwayDesktop* SwayDesktop::shared(std::string& whyNot) {
    static std::string reason;
    static std::unique_ptr<SwayDesktop> desktop = start(reason);
    whyNot = reason;
    return desktop.get();
}

// Takes over the compositor process, the folder and both sockets, all released by the destructor.
// A socket may be -1, as after a failed start.
SwayDesktop::SwayDesktop(Processes processes, std::string runtimeFolder, std::string waylandDisplay,
                         std::string swaySocket, int commandSocket, int eventSocket)
    : processes_(processes), runtimeFolder_(std::move(runtimeFolder)),
      waylandDisplay_(std::move(waylandDisplay)), swaySocket_(std::move(swaySocket)),
      commandSocket_(commandSocket), eventSocket_(eventSocket) {}

// Clients are stopped without waiting for their windows to go, as the compositor follows right
// after. The folder is removed last, when the processes that used it have been stopped.
SwayDesktop::~SwayDesktop() {
    for (const pid_t client : std::exchange(clients_, {})) {
        stopAndReap(client);
    }
    for (const int socket : {commandSocket_, eventSocket_}) {
        if (socket >= 0) {
            ::close(socket);
        }
    }
    stopAndReap(processes_.compositor);
    if (!runtimeFolder_.empty()) {
        std::error_code ignored;
        fs::remove_all(runtimeFolder_, ignored);
    }
}

std::vector<std::string> SwayDesktop::environment() const {
    return {"WAYLAND_DISPLAY=" + waylandDisplay_, "SWAYSOCK=" + swaySocket_,
            "XDG_RUNTIME_DIR=" + runtimeFolder_, "HOME=" + runtimeFolder_, "DISPLAY="};
}

std::vector<std::string> SwayDesktop::asDesktopUser(const std::vector<std::string>& command) const {
    return runAs(command, processes_.user, processes_.group);
}

// Answers the id from `startChild`, recorded in `clients_` only when positive. setpriv replaces
// itself with the program, so the id is the program's own even when the user changes. `stopClient`
// relies on that when it compares it with the process sway names for a window.
pid_t SwayDesktop::startProgram(const std::vector<std::string>& command,
                                const std::vector<std::string>& environment, const std::string& errorPath) {
    ChildStart start;
    start.environment = this->environment();
    start.environment.insert(start.environment.end(), environment.begin(), environment.end());
    if (!errorPath.empty()) {
        start.errorPath = errorPath;
    }
    start.workingFolder = runtimeFolder_;
    const Child child = startChild(asDesktopUser(command), start);
    if (child.process > 0) {
        clients_.push_back(child.process);
    }
    return child.process;
}

pid_t SwayDesktop::startFoot(const std::string& appId, const std::string& title, Deadline deadline) {
    const pid_t process =
        startProgram({"foot", "--app-id=" + appId, "--title=" + title, "sleep", "infinity"});
    if (process <= 0) {
        return -1;
    }
    // Both app id and title are compared, so an earlier window with the same app id but another
    // title does not end the wait. A foot that shows too late stays in `clients_`, and
    // `stopAllClients` or the destructor still stops it.
    const bool shown = waitUntil(
        [&] {
            const auto all = windows();
            return std::any_of(all.begin(), all.end(), [&](const Window& window) {
                return window.appId == appId && window.title == title;
            });
        },
        deadline);
    return shown ? process : -1;
}

// Ids that are not in `clients_` are ignored, which also makes a second call for the same process
// harmless. The entry goes before the process is reaped, because the system may give a reaped id
// to another process.
void SwayDesktop::stopClient(pid_t process, Deadline deadline) {
    const auto known = std::find(clients_.begin(), clients_.end(), process);
    if (known == clients_.end()) {
        return;
    }
    clients_.erase(known);
    stopAndReap(process);
    waitUntil(
        [&] {
            const auto all = windows();
            return std::none_of(all.begin(), all.end(),
                                [&](const Window& window) { return window.process == process; });
        },
        deadline);
}

void SwayDesktop::stopAllClients() {
    // Iterates over a copy, because `stopClient` erases from `clients_` and would invalidate the
    // iterators of this loop.
    for (const pid_t client : std::vector<pid_t>(clients_)) {
        stopClient(client);
    }
}

// A failed request or a missing reply gives null, and an unparsable reply a discarded value, not
// an exception. `windows()` turns either into an empty list.
nlohmann::json SwayDesktop::tree() {
    if (!sendMessage(commandSocket_, IpcMessage::getTree, {})) {
        return {};
    }
    const auto reply = receiveMessage(commandSocket_, Clock::now() + defaultDeadline);
    return reply ? nlohmann::json::parse(*reply, nullptr, false) : nlohmann::json();
}

std::vector<SwayDesktop::Window> SwayDesktop::windows() {
    std::vector<Window> all;
    collectWindows(tree(), all);
    return all;
}

std::optional<SwayDesktop::Window> SwayDesktop::focusedWindow() {
    // The temporary vector lives until the loop ends, so its element can be moved into the result.
    for (Window& window : windows()) {
        if (window.focused) {
            return std::move(window);
        }
    }
    return std::nullopt;
}

// With several windows of the same app id, the first in the tree's order is the answer.
std::optional<SwayDesktop::Window> SwayDesktop::windowWithAppId(const std::string& appId) {
    for (Window& window : windows()) {
        if (window.appId == appId) {
            return std::move(window);
        }
    }
    return std::nullopt;
}

// sway replies with an array holding one result per command. For two commands of which the second
// fails, the results are true and false, and the answer is false.
bool SwayDesktop::command(const std::string& commands) {
    if (!sendMessage(commandSocket_, IpcMessage::runCommand, commands)) {
        return false;
    }
    const auto reply = receiveMessage(commandSocket_, Clock::now() + defaultDeadline);
    const nlohmann::json results = reply ? nlohmann::json::parse(*reply, nullptr, false) : nlohmann::json();
    // The check for an empty array is needed because `all_of` is true for an empty range.
    return results.is_array() && !results.empty() &&
           std::all_of(results.begin(), results.end(),
                       [](const nlohmann::json& result) { return result.value("success", false); });
}

// sway reads the criterion as a regular expression, whereas the wait compares the app id exactly.
// When sway rejects the command, the answer is false without waiting.
bool SwayDesktop::focus(const std::string& appId, Deadline deadline) {
    return command("[app_id=\"" + appId + "\"] focus") && waitUntil(
                                                              [&] {
                                                                  const auto window = focusedWindow();
                                                                  return window && window->appId == appId;
                                                              },
                                                              deadline);
}

// The condition comes first, so one that already holds costs no wait. Changes between a check and
// the next read are not lost: their events queue on the event socket and wake the read at once.
// Events left over from earlier only cause an extra check. The deadline limits the waiting for
// events, not the time `condition` itself takes.
bool SwayDesktop::waitUntil(const std::function<bool()>& condition, Deadline deadline) {
    const auto end = Clock::now() + deadline;
    while (!condition()) {
        // Every event is only a reason to look again.
        if (!receiveMessage(eventSocket_, end)) {
            // No event came in time, or the connection ended: one last look decides.
            return condition();
        }
    }
    return true;
}

} // namespace wendlo::testing
