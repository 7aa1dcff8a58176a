/*
 * Starts an X server and a window manager for one test and stops both afterwards. The server
 * chooses a free display number and reports it through a pipe; the connection opened with it then
 * watches the root window's properties. Those property events wake `waitUntil`, which
 * `startWindowManager` itself uses to learn that openbox is running. If a step fails, `start`
 * returns null with the reason in `whyNot`, and the half-built object's destructor clears up what
 * had been started.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace wendlo::testing {

// A private X display for the keyboard tests: its own `Xvfb -displayfd N -nolisten tcp` and an openbox
// started with the configuration given (`stockOpenbox` uses the system's own, which binds Alt+Tab).
// Waits have deadlines and wake on the display's events; the destructor stops exactly the two processes
// it started, by their ids.
class KeyboardTestDisplay {
public:
    // `noKeyBindings` leaves key combinations free for the code under test; `stockOpenbox` makes
    // it compete with a window manager that already holds Alt+Tab.
    enum class WindowManagerConfiguration { noKeyBindings, stockOpenbox };
    using Clock = std::chrono::steady_clock;

    static std::unique_ptr<KeyboardTestDisplay> start(WindowManagerConfiguration configuration,
                                                      std::string& whyNot) {
        if (!isExecutable("/usr/bin/Xvfb") && !isExecutable("/usr/local/bin/Xvfb")) {
            whyNot = "Xvfb is not installed (scripts/install-dependencies installs it)";
            return nullptr;
        }
        if (!isExecutable("/usr/bin/openbox")) {
            whyNot = "openbox is not installed (scripts/install-dependencies installs it)";
            return nullptr;
        }
        // The constructor is private, so `std::make_unique` cannot reach it.
        auto display = std::unique_ptr<KeyboardTestDisplay>(new KeyboardTestDisplay());
        // The order matters: the window manager needs the display name and the connection that
        // `startServer` sets.
        if (!display->startServer(whyNot) || !display->startWindowManager(configuration, whyNot)) {
            return nullptr;
        }
        return display;
    }

    ~KeyboardTestDisplay() {
        // Takes down in reverse: the connection, then the window manager, then the server both
        // depend on.
        if (connection_) {
            xcb_disconnect(connection_);
        }
        stop(windowManager_);
        stop(server_);
        if (!folder_.empty()) {
            // `rmdir` removes only empty folders, so the file goes first. With the stock
            // configuration the folder name is empty and nothing is removed.
            std::remove((folder_ + "/rc.xml").c_str());
            rmdir(folder_.c_str());
        }
    }

    const std::string& displayName() const { return displayName_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Re-checks `condition` whenever this display's connection receives an event, until the deadline.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
        const auto end = Clock::now() + deadline;
        while (!condition()) {
            // Events serve only as wake-ups and are thrown away, so a test cannot also read them
            // from `connection()`.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::free(event);
            }
            // Checking the condition may itself pull events into xcb's queue, where `poll` on the
            // socket no longer sees them. A second check after emptying the queue avoids sleeping
            // on a change that already arrived.
            if (condition()) {
                return true;
            }
            // Tested after the condition, so even a zero deadline gives it a chance to hold.
            // Rounding is downwards: with 0.9 ms left this is 0 and the wait ends.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            // Each sleep lasts at most 50 ms, so a condition that causes no event on this
            // connection is still re-checked. With 30 ms left it sleeps no longer than 30.
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(std::min<long>(left.count(), 50)));
        }
        return true;
    }

    // Reads the first 32-bit value of a property of whatever type, so it also works for one that
    // holds a window id. A property that is absent has format 0 and gives an empty result.
    std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr);
        std::optional<std::uint32_t> value;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            // `emplace` creates the value and the copy fills it, with no assumption about the
            // alignment of the reply's data.
            std::memcpy(&value.emplace(), xcb_get_property_value(reply), 4);
        }
        std::free(reply);
        return value;
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

private:
    KeyboardTestDisplay() = default;

    static bool isExecutable(const char* path) { return ::access(path, X_OK) == 0; }

    // The first argument must be a full path, as `posix_spawn` does not search PATH. Returns -1 if
    // the process could not be started.
    static pid_t spawn(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> variables(environment);
        for (char** entry = environ; *entry; ++entry) {
            // The inherited DISPLAY is left out, so a child cannot end up on the desktop the tests
            // run from; the window manager gets its own through `environment`.
            if (std::strncmp(*entry, "DISPLAY=", 8) != 0) {
                variables.emplace_back(*entry);
            }
        }
        // Pointers are taken only once `variables` is complete, since growing the vector would
        // move the strings they point into.
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only output and error are redirected. Other descriptors are inherited, which the server
        // needs for its end of the pipe.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t process = -1;
        if (posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            process = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return process;
    }

    // The check for a positive id matters, because `kill` with -1 would signal every process it
    // may reach. Setting the id back to -1 makes a second call do nothing. The wait blocks until
    // the process has ended and leaves no zombie.
    static void stop(pid_t& process) {
        if (process > 0) {
            ::kill(process, SIGTERM);
            int status = 0;
            ::waitpid(process, &status, 0);
            process = -1;
        }
    }

    bool startServer(std::string& whyNot) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            whyNot = "no pipe for Xvfb's display number";
            return false;
        }
        const std::string xvfb = isExecutable("/usr/bin/Xvfb") ? "/usr/bin/Xvfb" : "/usr/local/bin/Xvfb";
        // The server inherits the pipe's write end under the same descriptor number and writes its
        // display number there, followed by a newline, once it accepts connections.
        server_ = spawn({xvfb, "-displayfd", std::to_string(pipeEnds[1]), "-nolisten", "tcp", "-screen", "0",
                         "1280x800x24"},
                        {});
        ::close(pipeEnds[1]);
        std::string number;
        const auto end = Clock::now() + std::chrono::seconds(10);
        // The parent's copy of the write end is closed by now, so a server that exits early ends
        // the input and breaks the loop, without waiting out the ten seconds.
        while (server_ > 0 && number.find('\n') == std::string::npos && Clock::now() < end) {
            pollfd descriptor{pipeEnds[0], POLLIN, 0};
            if (::poll(&descriptor, 1, 100) > 0) {
                char buffer[16];
                const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
                if (count <= 0) {
                    break;
                }
                // The number may arrive in pieces: "9" and then "9\n" together make "99\n", which
                // becomes the display name ":99".
                number.append(buffer, static_cast<std::size_t>(count));
            }
        }
        ::close(pipeEnds[0]);
        if (number.find('\n') == std::string::npos) {
            whyNot = "Xvfb did not start";
            return false;
        }
        displayName_ = ":" + number.substr(0, number.find('\n'));
        connection_ = xcb_connect(displayName_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            whyNot = "cannot connect to Xvfb at " + displayName_;
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Without this mask the root window's property changes would send no events, and waiting
        // for the window manager would rest on the 50 ms re-check alone.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return true;
    }

    bool startWindowManager(WindowManagerConfiguration configuration, std::string& whyNot) {
        std::string rc = "/etc/xdg/openbox/rc.xml";
        if (configuration == WindowManagerConfiguration::noKeyBindings) {
            // Has to be a writable array, as `mkdtemp` replaces the X characters in place.
            char pattern[] = "/tmp/wendlo-keyboard-XXXXXX";
            if (!mkdtemp(pattern)) {
                whyNot = "no temporary folder";
                return false;
            }
            // Stored before the file is written, so the destructor removes the folder even if that
            // fails.
            folder_ = pattern;
            rc = folder_ + "/rc.xml";
            FILE* file = std::fopen(rc.c_str(), "w");
            if (!file) {
                whyNot = "cannot write the openbox configuration";
                return false;
            }
            // The empty keyboard section declares no bindings, and `focusNew` gives newly mapped
            // windows the focus.
            std::fputs("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                       "<focus><focusNew>yes</focusNew></focus>\n<keyboard></keyboard>\n<mouse></mouse>\n"
                       "</openbox_config>\n",
                       file);
            std::fclose(file);
        }
        windowManager_ =
            spawn({"/usr/bin/openbox", "--sm-disable", "--config-file", rc}, {"DISPLAY=" + displayName_});
        // A running window manager sets this property on the root window. If the spawn failed, the
        // wait is skipped.
        if (windowManager_ <= 0 ||
            !waitUntil([this] { return cardinal(root_, "_NET_SUPPORTING_WM_CHECK").has_value(); })) {
            whyNot = "openbox did not start";
            return false;
        }
        if (configuration == WindowManagerConfiguration::stockOpenbox && !waitForWindowManagerKeyGrabs()) {
            whyNot = "openbox did not grab its keys";
            return false;
        }
        return true;
    }

    // Openbox announces itself before it grabs its key bindings: wait until its Alt+Tab is taken.
    bool waitForWindowManagerKeyGrabs() {
        const xcb_keycode_t tab = 23; // TAB in the server's evdev key codes
        return waitUntil([&] {
            // The server lets only one client grab a given key and modifier on a window, so an
            // error here means that openbox already holds the combination. The checked request
            // waits for the server's verdict.
            XcbError error(xcb_request_check(connection_,
                                             xcb_grab_key_checked(connection_, 0, root_, XCB_MOD_MASK_1, tab,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
            if (!error) {
                // Success means openbox has not got there yet. The grab is given back at once, or
                // it would block the very one being waited for.
                xcb_ungrab_key(connection_, tab, root_, XCB_MOD_MASK_1);
                xcb_flush(connection_);
            }
            return error != nullptr;
        });
    }
    // xcb allocates errors with `malloc`, so they must go to `free`, not `delete`.
    struct FreeDeleter {
        void operator()(void* pointer) const { std::free(pointer); }
    };
    using XcbError = std::unique_ptr<xcb_generic_error_t, FreeDeleter>;

    // For both processes -1 means not running, which `stop` ignores.
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string displayName_;
    std::string folder_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

} // namespace wendlo::testing
