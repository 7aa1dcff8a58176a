#pragma once

#include "SwayDesktop.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wendlo::testing {

// The program itself (`program`, the build under test) running on a SwayDesktop as the desktop's
// user, with --verbose and its log (its standard error) in a file of its own, which a test reads as
// it grows: each wait wakes when the file changes (inotify), never on a sleep.
class WendloOnSway {
public:
    using Clock = std::chrono::steady_clock;

    WendloOnSway(SwayDesktop& desktop, std::string program,
                 std::vector<std::string> arguments = {"--verbose"});
    ~WendloOnSway();
    WendloOnSway(const WendloOnSway&) = delete;
    WendloOnSway& operator=(const WendloOnSway&) = delete;

    pid_t process() const { return process_; }
    // The whole log so far.
    std::string log() const;
    // How many of the log's lines so far contain `text`.
    int countLines(const std::string& text) const;
    // Waits until at least `count` lines contain `text`; answers when that was seen, nothing when the
    // deadline passed (or the program ended) first.
    std::optional<Clock::time_point>
    waitForLines(const std::string& text, int count,
                 std::chrono::milliseconds deadline = std::chrono::seconds(5));

    // Waits until `holds` says yes of the whole log; answers whether it did by the deadline.
    bool waitForLog(const std::function<bool(const std::string& log)>& holds,
                    std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    SwayDesktop& desktop_;
    std::string logPath_;
    pid_t process_ = -1;
    int inotify_ = -1;
};

} // namespace wendlo::testing
