#include "platform/RunningApplications.h"

namespace wendlo {

void RunningApplications::adopt(ProcessIdentifier application,
                                const std::function<RunningApplication()>& snapshot) {
    if (!running_.contains(application)) {
        running_.emplace(application, snapshot());
    }
}

void RunningApplications::windowAppeared(ProcessIdentifier application,
                                         const std::function<RunningApplication()>& snapshot) {
    if (!running_.contains(application)) {
        post(WorkspaceNotification::didLaunchApplication,
             running_.emplace(application, snapshot()).first->second);
    }
}

void RunningApplications::lastWindowGone(ProcessIdentifier application) {
    const auto gone = running_.find(application);
    if (gone != running_.end()) {
        const RunningApplication terminated = std::move(gone->second);
        running_.erase(gone);
        post(WorkspaceNotification::didTerminateApplication, terminated);
    }
}

void RunningApplications::activeWindowMoved(ProcessIdentifier application, ProcessIdentifier previous) {
    if (application == 0 || application == previous) {
        return;
    }
    if (auto activated = find(application)) {
        post(WorkspaceNotification::didActivateApplication, *activated);
    }
}

std::vector<RunningApplication> RunningApplications::all() const {
    std::vector<RunningApplication> applications;
    applications.reserve(running_.size());
    for (const auto& [identifier, application] : running_) {
        applications.push_back(application);
    }
    return applications;
}

std::optional<RunningApplication> RunningApplications::find(ProcessIdentifier application) const {
    const auto found = running_.find(application);
    return found == running_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<ProcessIdentifier> RunningApplications::runningFrom(const std::string& bundlePath) const {
    std::vector<ProcessIdentifier> applications;
    for (const auto& [identifier, application] : running_) {
        if (application.bundlePath == bundlePath) {
            applications.push_back(identifier);
        }
    }
    return applications;
}

void RunningApplications::post(std::string_view name, const RunningApplication& application) {
    Notification notification{std::string(name), {}};
    notification.userInfo.emplace(std::string(WorkspaceNotification::applicationKey), application);
    center_->post(notification);
}

} // namespace wendlo
