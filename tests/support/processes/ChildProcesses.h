#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wendlo::testing {

// The processes tests start (X servers, window managers, clients, the program itself), made so that
// none outlives the test: each child leads a process group of its own and is killed with SIGKILL when
// the test process ends, even when it aborts or is killed itself; stopping one ends its whole group.
//
// The parent-death signal belongs to the thread that started the child: start them from the test's
// main thread (or one that lives as long as they should).

// Where `name` is found on $PATH (a name with a slash as it is); nothing when it is not executable.
std::optional<std::string> findProgram(const std::string& name);

struct ChildStart {
    // Entries that replace or add to the test's own environment.
    std::vector<std::string> environment;
    bool captureOutput = false; // standard output to a pipe, `Child::output`
    bool giveInput = false;     // standard input from a pipe, `Child::input`
    // Where standard output (when not captured) and standard error go; empty: the test's own. By
    // default not the test's own, whose readers (CTest) would otherwise wait on the child as well.
    std::string outputPath = "/dev/null";
    std::string errorPath = "/dev/null";
    // The child's working folder; empty: the test's own. A child run as another user needs one it
    // may enter (some programs, foot among them, refuse to start their own children otherwise).
    std::string workingFolder;
};

struct Child {
    pid_t process = -1;
    int output = -1;
    int input = -1;
};

// Runs `command` (the program, found on $PATH, and its arguments). Descriptors without close-on-exec
// stay open in the child (Xvfb's -displayfd). `process` is -1 when it cannot be started.
Child startChild(const std::vector<std::string>& command, const ChildStart& start = {});

// Runs `command` to its end; answers whether it exited with status 0.
bool runToSuccess(const std::vector<std::string>& command, const ChildStart& start = {});

// For a child started some other way (QProcess), in the child between fork and exec: leads a process
// group of its own and gets SIGKILL when `parent` ends; ends at once when `parent` already has.
// Async-signal-safe.
void dieWithParent(pid_t parent) noexcept;

// Sends SIGTERM to the child's process group and reaps the child; when it has not ended after
// `grace` (fluxbox, now and then, while it starts), the group gets SIGKILL. Whatever else of the
// group is still there once the child has ended gets SIGKILL too, so that none of its own children
// (an updater, a shell's command) stays behind.
void stopAndReap(pid_t process, std::chrono::milliseconds grace = std::chrono::seconds(2));

// Whether `process` ends within `deadline`, without reaping it (any process, not only a child).
bool endsWithin(pid_t process, std::chrono::milliseconds deadline);

} // namespace wendlo::testing
