/*
 * Starts helper programs with fork and execve, waits for them and takes them down again.
 * startChild resolves the program and builds argument and environment arrays in the parent, so the
 * forked child only has to join its own group, redirect its descriptors and exec. A child that
 * cannot get that far exits with 127, which runToSuccess reports as failure. stopAndReap relies on
 * the process group made at the start and on endsWithin, which waits without reaping, so the id
 * stays reserved until the final waitpid.
 */
#include "ChildProcesses.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace wendlo::testing {

// A name with a slash skips the search. Otherwise the folders are tried from left to right and the
// first executable match wins.
std::optional<std::string> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return ::access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon after it, so find gives npos and min turns that into the
        // length. For "/usr/bin:/bin" the ends are 8 and 13; start then becomes 14, past the size,
        // and the loop stops.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

void dieWithParent(pid_t parent) noexcept {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the signal was asked for.
    if (::getppid() != parent) {
        ::_exit(127);
    }
}

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The key keeps its "=", so an override "HOME=/tmp" replaces "HOME=/root" but leaves
        // "HOMEPAGE=x" alone.
        const std::string key = text.substr(0, text.find('=') + 1);
        const bool overridden =
            std::any_of(overrides.begin(), overrides.end(),
                        [&](const std::string& override) { return override.starts_with(key); });
        if (!overridden) {
            entries.push_back(text);
        }
    }
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    return entries;
}

// The pointers refer into the given strings, so the vector must outlive them and stay unchanged
// until execve. The closing nullptr is the end mark execve requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Setting each end to -1 makes a second call harmless and skips a pipe that was never made.
void closeBoth(int ends[2]) {
    for (int index : {0, 1}) {
        if (ends[index] >= 0) {
            ::close(ends[index]);
            ends[index] = -1;
        }
    }
}

} // namespace

Child startChild(const std::vector<std::string>& command, const ChildStart& start) {
    if (command.empty()) {
        return {};
    }
    const std::optional<std::string> program = findProgram(command.front());
    if (!program) {
        return {};
    }
    // Everything the child needs is made before fork: between fork and exec a process with threads
    // may only make async-signal-safe calls.
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = environmentWith(start.environment);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    int outputPipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the started program; the copies dup2 makes
    // on the standard descriptors do not inherit that flag.
    if ((start.captureOutput && ::pipe2(outputPipe, O_CLOEXEC) != 0) ||
        (start.giveInput && ::pipe2(inputPipe, O_CLOEXEC) != 0)) {
        closeBoth(outputPipe);
        closeBoth(inputPipe);
        return {};
    }
    const pid_t parent = ::getpid();
    const pid_t process = ::fork();
    if (process == 0) {
        dieWithParent(parent);
        // A pipe end takes precedence over a path, and an empty path keeps the inherited
        // descriptor because source and target are then equal.
        const auto redirect = [](const std::string& path, int pipeEnd, int target) {
            const int source = pipeEnd >= 0   ? pipeEnd
                               : path.empty() ? target
                                              : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            return source >= 0 && (source == target || ::dup2(source, target) >= 0);
        };
        if (!redirect(start.outputPath, outputPipe[1], STDOUT_FILENO) ||
            !redirect(start.errorPath, -1, STDERR_FILENO) || !redirect({}, inputPipe[0], STDIN_FILENO)) {
            ::_exit(127);
        }
        // This comes after the redirections, so relative output paths are resolved against the
        // test's folder, not the child's.
        if (!start.workingFolder.empty() && ::chdir(start.workingFolder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(program->c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (process > 0) {
        // Also here, so that a signal to the group right after the start does not miss the child.
        ::setpgid(process, process);
    }
    Child child;
    child.process = process > 0 ? process : -1;
    // The parent must give up its copy of the write end, or a reader would never see end of file
    // after the child ends. The read end passes to the caller, who has to close it.
    if (start.captureOutput) {
        ::close(outputPipe[1]);
        outputPipe[1] = -1;
        child.output = std::exchange(outputPipe[0], -1);
    }
    if (start.giveInput) {
        ::close(inputPipe[0]);
        inputPipe[0] = -1;
        child.input = std::exchange(inputPipe[1], -1);
    }
    // A failed fork arrives here too, with the parent's pipe ends already moved into the Child, so
    // they are closed from there.
    if (child.process < 0) {
        if (child.output >= 0) {
            ::close(child.output);
        }
        if (child.input >= 0) {
            ::close(child.input);
        }
        return {};
    }
    return child;
}

bool runToSuccess(const std::vector<std::string>& command, const ChildStart& start) {
    const Child child = startChild(command, start);
    if (child.process <= 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(child.process, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool endsWithin(pid_t process, std::chrono::milliseconds deadline) {
    // A process descriptor becomes readable when the process ends.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
    if (descriptor < 0) {
        // ESRCH means there is no such process any more, which counts as having ended.
        return errno == ESRCH;
    }
    pollfd watched{descriptor, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&watched, 1, static_cast<int>(deadline.count()))) < 0 && errno == EINTR) {
    }
    ::close(descriptor);
    return ready > 0;
}

void stopAndReap(pid_t process, std::chrono::milliseconds grace) {
    // Zero would turn the kill calls below into signals to the test's own process group.
    if (process <= 0) {
        return;
    }
    ::kill(-process, SIGTERM);
    ::kill(process, SIGTERM); // in case it left its group
    const bool ended = endsWithin(process, grace);
    // Until it is reaped its id, and so its group's, cannot be taken by another process.
    ::kill(-process, SIGKILL);
    // A child that left its group is missed by the group signal, and the waitpid below would then
    // block on it.
    if (!ended) {
        ::kill(process, SIGKILL);
    }
    int status = 0;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace wendlo::testing
