/*
 * Starts the program on a desktop and lets a test wait on what it writes to its log. The
 * constructor sets up the log and its watch before the program starts, so early output is not
 * missed. Each wait rereads the whole file, tests its condition and sleeps on the inotify
 * descriptor until something changes or time runs out.
 */
#include "WendloOnSway.h"

#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wendlo::testing {

WendloOnSway::WendloOnSway(SwayDesktop& desktop, std::string program, std::vector<std::string> arguments)
    : desktop_(desktop),
      logPath_(desktop.runtimeFolder() + "/wendlo-" + std::to_string(::getpid()) + ".log") {
    // The file must exist before inotify can watch it by path.
    std::ofstream(logPath_, std::ios::trunc).close();
    inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ >= 0) {
        ::inotify_add_watch(inotify_, logPath_.c_str(), IN_MODIFY);
    }
    std::vector<std::string> command{std::move(program)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    process_ = desktop_.startProgram(command, {}, logPath_);
}

WendloOnSway::~WendloOnSway() {
    if (process_ > 0) {
        desktop_.stopClient(process_);
    }
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

std::string WendloOnSway::log() const {
    std::ifstream file(logPath_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int WendloOnSway::countLines(const std::string& text) const {
    std::istringstream lines(log());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::optional<WendloOnSway::Clock::time_point>
WendloOnSway::waitForLines(const std::string& text, int count, std::chrono::milliseconds deadline) {
    // The time is taken once the count is met, so it is no earlier than the moment the lines were
    // written.
    if (waitForLog([&](const std::string&) { return countLines(text) >= count; }, deadline)) {
        return Clock::now();
    }
    return std::nullopt;
}

bool WendloOnSway::waitForLog(const std::function<bool(const std::string& log)>& holds,
                              std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (holds(log())) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // Checked after the condition, so even a zero deadline gets one look at the log.
        if (left.count() <= 0 || inotify_ < 0) {
            return false;
        }
        pollfd changed{inotify_, POLLIN, 0};
        // Sleeps 100 ms at most before looking again: with 5000 ms left it polls for 100, with 30
        // left for 30.
        if (::poll(&changed, 1, int(std::min<std::int64_t>(left.count(), 100))) > 0) {
            char events[4096];
            // Empties the queue so that the next poll waits for a new change; the descriptor is
            // non-blocking, so the read fails instead of hanging once nothing is left.
            while (::read(inotify_, events, sizeof events) > 0) {
            }
        }
    }
}

} // namespace wendlo::testing
