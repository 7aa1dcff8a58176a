/*
 * Answers queries by copying the desktop's applications into snapshots, and turns the desktop's
 * changes into workspace notifications. The constructor subscribes reportChange to the desktop, so
 * notifications stem from what the desktop reports and not from the requests made here. Opening an
 * application and posting a change are both queued on the desktop's run loop, with weak references
 * to what they need, so neither outcome arrives inside the call that caused it.
 */
#include "platform/simulated/SimulatedWorkspace.h"

#include "platform/PathComponents.h"

namespace wendlo {

SimulatedWorkspace::SimulatedWorkspace(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {
    // The callback captures `this`. The subscription is the last member declared and therefore the
    // first destroyed, before the notification centre and the desktop reference that reportChange
    // uses.
    desktopSubscription_ =
        desktop_->observeChanges([this](const DesktopChange& change) { reportChange(change); });
}

RunningApplication SimulatedWorkspace::snapshot(const SimulatedApplication& application) {
    RunningApplication running;
    running.processIdentifier = application.processIdentifier;
    running.localizedName = application.localizedName;
    running.activationPolicy = application.activationPolicy;
    // An empty identifier or path stands for none, so the snapshot's field keeps its default.
    if (!application.bundleIdentifier.empty()) {
        running.bundleIdentifier = application.bundleIdentifier;
    }
    if (!application.bundlePath.empty()) {
        running.bundlePath = application.bundlePath;
    }
    running.icon = application.icon;
    return running;
}

std::vector<RunningApplication> SimulatedWorkspace::runningApplications() const {
    std::vector<RunningApplication> running;
    for (const SimulatedApplication& application : desktop_->applications()) {
        running.push_back(snapshot(application));
    }
    return running;
}

std::optional<RunningApplication> SimulatedWorkspace::frontmostApplication() const {
    const auto frontmost = desktop_->frontmostProcessIdentifier();
    // The result is also nothing when the frontmost identifier has no application on the desktop.
    return frontmost ? runningApplication(*frontmost) : std::nullopt;
}

std::optional<RunningApplication>
SimulatedWorkspace::runningApplication(ProcessIdentifier processIdentifier) const {
    const SimulatedApplication* application = desktop_->application(processIdentifier);
    return application ? std::optional(snapshot(*application)) : std::nullopt;
}

bool SimulatedWorkspace::activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) {
    // Recorded before the desktop is asked, so a request is in the list whatever the desktop
    // answers.
    activationRequests_.push_back(options);
    return desktop_->activateApplication(processIdentifier);
}

void SimulatedWorkspace::openApplication(const std::string& applicationPath,
                                         std::function<void(Expected<void>)> completion) {
    // The block does not keep the desktop alive. If the desktop is gone when it runs, the
    // completion is still called, with the cannot-open error.
    std::weak_ptr<SimulatedDesktop> desktop = desktop_;
    desktop_->runLoop().dispatchAsync([desktop, applicationPath, completion = std::move(completion)] {
        auto strongDesktop = desktop.lock();
        Expected<void> opened =
            strongDesktop ? open(*strongDesktop, applicationPath) : cannotOpenError(applicationPath);
        // The completion may be empty; the application is opened all the same.
        if (completion) {
            completion(std::move(opened));
        }
    });
}

Failure SimulatedWorkspace::cannotOpenError(const std::string& applicationPath) {
    return Failure("The application “" + lastPathComponentDeletingExtension(applicationPath) +
                   "” can’t be opened.");
}

Expected<void> SimulatedWorkspace::open(SimulatedDesktop& desktop, const std::string& applicationPath) {
    for (const SimulatedApplication& running : desktop.applications()) {
        // Paths are compared as exact strings. An application without a bundle path is skipped, so
        // an empty request cannot match it.
        if (!running.bundlePath.empty() && running.bundlePath == applicationPath) {
            desktop.activateApplication(running.processIdentifier);
            return {};
        }
    }
    const SimulatedApplication* installed = desktop.installedApplication(applicationPath);
    if (!installed) {
        return cannotOpenError(applicationPath);
    }
    if (!installed->canBeLaunched) {
        return Failure("The application “" + lastPathComponentDeletingExtension(applicationPath) +
                       "” could not be launched because a miscellaneous error occurred.");
    }
    // A copy is launched, which leaves the installed one as it was. Identifier 0 means none was
    // chosen and takes the desktop's next one; an installed identifier of 500 would be used as it
    // is.
    SimulatedApplication launched = *installed;
    if (launched.processIdentifier == 0) {
        launched.processIdentifier = desktop.nextProcessIdentifier();
    }
    desktop.launchApplication(std::move(launched), LaunchActivation::activates);
    return {};
}

ImageReference SimulatedWorkspace::iconForFile(const std::string& path) const {
    // Installed bundles are tested before directories, because a bundle path may also be a
    // directory and would then get the folder icon.
    if (const SimulatedApplication* installed = desktop_->installedApplication(path)) {
        return installed->icon ? installed->icon : genericIcon("GenericApplicationIcon");
    }
    return genericIcon(desktop_->fileSystem().isDirectory(path) ? "GenericFolderIcon"
                                                                : "GenericDocumentIcon");
}

ImageReference SimulatedWorkspace::genericIcon(const std::string& name) {
    return std::make_shared<const Image>(Image{name, {32, 32}, {}});
}

void SimulatedWorkspace::postSystemNotification(std::string_view name) {
    // Posted during the call, unlike the application notifications, which wait for the run loop.
    notificationCenter_->post(Notification{std::string(name), {}});
}

void SimulatedWorkspace::reportChange(const DesktopChange& change) {
    std::string_view name;
    switch (change.kind) {
    case DesktopChange::Kind::applicationLaunched:
        name = WorkspaceNotification::didLaunchApplication;
        break;
    case DesktopChange::Kind::applicationActivated:
        name = WorkspaceNotification::didActivateApplication;
        break;
    case DesktopChange::Kind::applicationTerminated:
        name = WorkspaceNotification::didTerminateApplication;
        break;
    default:
        return;
    }
    const SimulatedApplication* application = desktop_->application(change.processIdentifier);
    // An application no longer among the running ones is sought among the terminated ones, so that
    // a termination can still carry its snapshot.
    if (!application) {
        application = desktop_->terminatedApplication(change.processIdentifier);
    }
    if (!application) {
        return;
    }
    Notification notification{std::string(name), {}};
    // The snapshot is taken now, not at delivery, so it shows the application as it was when the
    // change was reported.
    notification.userInfo.emplace(std::string(WorkspaceNotification::applicationKey), snapshot(*application));
    std::weak_ptr<InMemoryNotificationCenter> center = notificationCenter_;
    desktop_->runLoop().dispatchAsync([center, notification = std::move(notification)] {
        if (auto strongCenter = center.lock()) {
            strongCenter->post(notification);
        }
    });
}

bool SimulatedWorkspace::openURL(const URL& url) {
    desktop_->openURL(url.absoluteString());
    return true;
}

} // namespace wendlo
