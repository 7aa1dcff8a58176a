// The desktop fixture's own promise: nothing it starts outlives the test that started it.
#include "ChildProcesses.h"
#include "X11TestDesktop.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wendlo::testing {
namespace {

// With WENDLO_X11_DESKTOP_HOLDER set this program is a test that starts a desktop, a client and a
// program indifferent to the display, says "ready" and waits to be killed.
const bool holder = [] {
    if (!std::getenv("WENDLO_X11_DESKTOP_HOLDER")) {
        return false;
    }
    std::string whyNot;
    const auto desktop = X11TestDesktop::start(whyNot);
    if (!desktop) {
        std::printf("skipped %s\n", whyNot.c_str());
        std::exit(0);
    }
    const bool started = desktop->startClient({"--window", "--title", "held"}) > 0 &&
                         desktop->startProgram("sleep", {"600"}) > 0;
    std::printf(started ? "ready\n" : "failed\n");
    std::fflush(stdout);
    while (started) {
        ::pause();
    }
    std::exit(1);
}();

// The processes below `ancestor`, from /proc.
std::set<pid_t> descendantsOf(pid_t ancestor) {
    std::map<pid_t, pid_t> parents;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "PID (COMMAND) STATE PPID ...", where the command may hold spaces and parentheses.
        const std::size_t close = line.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos &&
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2) {
            parents[std::stoi(name)] = parent;
        }
    }
    std::set<pid_t> found;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [process, parent] : parents) {
            if ((parent == ancestor || found.contains(parent)) && found.insert(process).second) {
                grew = true;
            }
        }
    }
    return found;
}

std::optional<std::string> readLine(int descriptor, std::chrono::milliseconds deadline) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) {
            continue;
        }
        char character = 0;
        if (::read(descriptor, &character, 1) != 1) {
            return std::nullopt;
        }
        if (character == '\n') {
            return line;
        }
        line += character;
    }
    return std::nullopt;
}

// Each process still there after `deadline`; those are killed, and reaped where they became ours.
std::set<pid_t> survivorsOf(const std::set<pid_t>& processes, std::chrono::milliseconds deadline) {
    std::set<pid_t> survivors;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (const pid_t process : processes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (!endsWithin(process, std::max(left, std::chrono::milliseconds(0)))) {
            survivors.insert(process);
            ::kill(process, SIGKILL);
        }
        int status = 0;
        ::waitpid(process, &status, WNOHANG);
    }
    return survivors;
}

TEST(X11TestDesktopChildren, NoneOutlivesATestKilledMidRun) {
    // Orphans come to this process, which reaps them, rather than to the system's first process.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ChildStart start;
    start.environment = {"WENDLO_X11_DESKTOP_HOLDER=1"};
    start.captureOutput = true;
    const Child test = startChild({self}, start);
    ASSERT_GT(test.process, 0);
    const auto line = readLine(test.output, std::chrono::seconds(30));
    ::close(test.output);
    if (line && line->starts_with("skipped ")) {
        stopAndReap(test.process);
        GTEST_SKIP() << line->substr(8);
    }
    const std::set<pid_t> started = descendantsOf(test.process);
    ASSERT_EQ(line, "ready");
    // Xvfb, openbox, the client and sleep, and whatever they started.
    EXPECT_GE(started.size(), 4u);

    ::kill(test.process, SIGKILL);
    int status = 0;
    ::waitpid(test.process, &status, 0);
    EXPECT_EQ(survivorsOf(started, std::chrono::seconds(10)), std::set<pid_t>{});
}

TEST(X11TestDesktopChildren, StoppingAClientEndsItsGroupEvenWhenSigtermIsIgnored) {
    std::string whyNot;
    X11TestDesktop* desktop = X11TestDesktop::shared(whyNot);
    if (!desktop) {
        GTEST_SKIP() << whyNot;
    }
    // A shell and its two children, all deaf to SIGTERM.
    const pid_t shell = desktop->startProgram("sh", {"-c", "trap '' TERM; sleep 600 & sleep 600"});
    ASSERT_GT(shell, 0);
    std::set<pid_t> children;
    ASSERT_TRUE(desktop->waitUntil([&] { return (children = descendantsOf(shell)).size() == 2; }));

    desktop->stopClient(shell);
    EXPECT_TRUE(endsWithin(shell, std::chrono::milliseconds(0)));
    EXPECT_EQ(survivorsOf(children, std::chrono::seconds(5)), std::set<pid_t>{});
}

} // namespace
} // namespace wendlo::testing
