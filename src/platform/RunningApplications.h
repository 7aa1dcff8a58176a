#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wendlo {

// The running applications of a real desktop's workspace adapter, kept from its model's window
// changes, and the workspace notifications those changes make on `center`: launched when an
// application's first window appears, terminated when its last one is gone (with what it looked like
// while it ran), activated when the active window moves to another application. Posted as the
// adapter reports the change.
class RunningApplications {
public:
    explicit RunningApplications(std::shared_ptr<NotificationCenter> center) : center_(std::move(center)) {}

    // An application already running when the adapter starts: known, not announced.
    void adopt(ProcessIdentifier application, const std::function<RunningApplication()>& snapshot);
    // A window of `application` appeared: launched when it was not running (its look from `snapshot`).
    void windowAppeared(ProcessIdentifier application, const std::function<RunningApplication()>& snapshot);
    // The last window of `application` is gone.
    void lastWindowGone(ProcessIdentifier application);
    // The active window moved from a window of `previous` to one of `application`.
    void activeWindowMoved(ProcessIdentifier application, ProcessIdentifier previous);

    std::vector<RunningApplication> all() const;
    std::optional<RunningApplication> find(ProcessIdentifier application) const;
    // The running applications opened from `bundlePath`.
    std::vector<ProcessIdentifier> runningFrom(const std::string& bundlePath) const;

private:
    void post(std::string_view name, const RunningApplication& application);

    std::shared_ptr<NotificationCenter> center_;
    std::unordered_map<ProcessIdentifier, RunningApplication> running_;
};

} // namespace wendlo
