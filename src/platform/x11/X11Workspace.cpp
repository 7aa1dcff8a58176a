/*
 * Presents the session's clients as running applications and turns changes of the session into
 * workspace notifications. The constructor fills a table with one snapshot per process identifier,
 * and from then on the change handler adds and removes entries. Queries for running and frontmost
 * applications, activation of an already running bundle and the choice of a window's icon all read
 * that table. A snapshot is taken at the application's first client and is not refreshed later, so
 * the table keeps the name and icon found then.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/xdg/XdgLaunching.h"

#include <fstream>

namespace wendlo {

namespace {

// Gives an empty name for a process identifier of 0 or below, and also when the process has gone:
// the stream then fails to open and the line stays empty.
std::string processName(ProcessIdentifier processIdentifier) {
    if (processIdentifier <= 0) {
        return {};
    }
    std::ifstream comm("/proc/" + std::to_string(processIdentifier) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

// The icon helpers are built from the member `session_`, as the parameter has been moved from by
// then. That needs `session_` to stay declared before them.
X11Workspace::X11Workspace(std::shared_ptr<X11Session> session,
                           std::shared_ptr<XdgApplicationBundles> bundles,
                           std::shared_ptr<NotificationCenter> center, std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), bundles_(std::move(bundles)), center_(std::move(center)),
      runLoop_(std::move(runLoop)), themeIcons_(session_->connection()),
      windowIcons_(std::make_unique<X11WindowIcons>(session_)) {
    // Filled before subscribing, so applications already there are listed without a launch
    // notification. The first client met, the frontmost, supplies the snapshot of its process;
    // later ones leave it unchanged.
    for (const X11Client* client : session_->clientsFrontToBack()) {
        running_.try_emplace(client->processIdentifier, snapshotOf(*client));
    }
    sessionSubscription_ =
        session_->observeChanges([this](const X11SessionChange& change) { handle(change); });
}

// Two full passes, so that a declared window class beats a matching identifier whatever the order
// of the entries. For a window of class "code", an entry declaring "code" wins over an earlier one
// merely identified as "code".
std::optional<XdgApplication> X11Workspace::entryFor(const X11Client& client) const {
    if (client.instanceName.empty() && client.className.empty()) {
        return std::nullopt;
    }
    const auto& applications = bundles_->rescanIfNeverScanned();
    for (const XdgApplication& application : applications) {
        // Without the empty test, an entry that declares no class would match a window lacking one
        // of its two names.
        if (!application.startupWindowClass.empty() &&
            (application.startupWindowClass == client.className ||
             application.startupWindowClass == client.instanceName)) {
            return application;
        }
    }
    for (const XdgApplication& application : applications) {
        if (application.identifier == client.instanceName || application.identifier == client.className) {
            return application;
        }
    }
    return std::nullopt;
}

// Without a matching entry the bundle path, bundle identifier and icon stay unset, and only a name
// is looked for. The name from /proc uses `clientProcess`, the window's own process, not the
// identifier the application is listed under.
RunningApplication X11Workspace::snapshotOf(const X11Client& client) const {
    RunningApplication application;
    application.processIdentifier = client.processIdentifier;
    application.activationPolicy = ActivationPolicy::regular;
    if (auto entry = entryFor(client)) {
        application.localizedName = entry->name;
        application.bundlePath = XdgApplicationBundles::bundlePathOf(*entry);
        application.bundleIdentifier = entry->identifier;
        application.icon = themeIcons_.icon(entry->icon);
    } else if (!client.className.empty()) {
        application.localizedName = client.className;
    } else if (auto name = processName(client.clientProcess); !name.empty()) {
        application.localizedName = name;
    }
    return application;
}

// The order is that of the hash map, so callers cannot rely on it.
std::vector<RunningApplication> X11Workspace::runningApplications() const {
    std::vector<RunningApplication> applications;
    applications.reserve(running_.size());
    for (const auto& [process, application] : running_) {
        applications.push_back(application);
    }
    return applications;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    const X11Client* active = session_->client(session_->activeWindow());
    return active ? runningApplication(active->processIdentifier) : std::nullopt;
}

std::optional<RunningApplication>
X11Workspace::runningApplication(ProcessIdentifier processIdentifier) const {
    const auto found = running_.find(processIdentifier);
    return found == running_.end() ? std::nullopt : std::optional(found->second);
}

// True means that the request was sent, not that the window manager has followed it. The options
// are ignored.
bool X11Workspace::activateApplication(ProcessIdentifier processIdentifier, std::uint32_t) {
    const auto window = session_->mainWindowOf(processIdentifier);
    if (!window) {
        return false;
    }
    session_->requestActivation(*window);
    return true;
}

void X11Workspace::openApplication(const std::string& applicationPath,
                                   std::function<void(std::optional<std::string>)> completion) {
    // The opening is attempted at once; only the report of its outcome is queued on the loop. An
    // empty completion is accepted and skipped there.
    std::optional<std::string> error = open(applicationPath);
    runLoop_->dispatchAsync([completion = std::move(completion), error = std::move(error)] {
        if (completion) {
            completion(error);
        }
    });
}

std::optional<std::string> X11Workspace::open(const std::string& applicationPath) {
    return openApplicationBundle(*bundles_, applicationPath, [this](const std::string& bundlePath) {
        for (const auto& [process, running] : running_) {
            // A running application without a main window makes the activation return false, so
            // the search goes on to the next match.
            if (running.bundlePath == bundlePath && activateApplication(process, 0)) {
                return true;
            }
        }
        return false;
    });
}

ImageReference X11Workspace::iconForFile(const std::string& path) const {
    if (auto application = bundles_->applicationAt(path)) {
        if (ImageReference icon = themeIcons_.icon(application->icon)) {
            return icon;
        }
    }
    // Also reached when the entry exists but the theme has no icon for it.
    return themeIcons_.icon("application-x-executable");
}

ImageReference X11Workspace::windowIcon(WindowIdentifier windowIdentifier, int pixelSide) const {
    const auto window = xcb_window_t(windowIdentifier);
    // Must come before `largestSide`, which reports only what this call has read.
    ImageReference own = windowIcons_->icon(window, pixelSide);
    // With the limit at 64, a window holding sides 16 and 48 gives null if its application has a
    // theme icon, and its own icon if not. One holding 64 keeps its own either way.
    if (own && windowIcons_->largestSide(window) < ownIconSide) {
        const X11Client* client = session_->client(window);
        const auto application = client ? running_.find(client->processIdentifier) : running_.end();
        if (application != running_.end() && application->second.icon) {
            return nullptr;
        }
    }
    return own;
}

void X11Workspace::handle(const X11SessionChange& change) {
    using Kind = X11SessionChange::Kind;
    switch (change.kind) {
    case Kind::clientAdded:
        // Further windows of a listed application post nothing.
        if (!running_.contains(change.processIdentifier)) {
            if (const X11Client* client = session_->client(change.window)) {
                // Entered in the table before posting, so an observer that asks for the running
                // applications already finds this one.
                const RunningApplication& launched =
                    running_.emplace(change.processIdentifier, snapshotOf(*client)).first->second;
                post(WorkspaceNotification::didLaunchApplication, launched);
            }
        }
        return;
    case Kind::clientRemoved: {
        // A window that only left the client list (withdrawn, or a window manager being replaced)
        // keeps its application running.
        if (session_->applicationHasWindows(change.processIdentifier)) {
            return;
        }
        const auto gone = running_.find(change.processIdentifier);
        if (gone != running_.end()) {
            // Moved out and erased before posting: observers no longer find the application
            // listed, yet the notification still carries its name and icon.
            const RunningApplication terminated = std::move(gone->second);
            running_.erase(gone);
            post(WorkspaceNotification::didTerminateApplication, terminated);
        }
        return;
    }
    case Kind::activeWindowChanged:
        // Moving between two windows of one application posts nothing: 100 to 100 is silent, 100
        // to 200 posts if 200 is in the table. An identifier of 0 is passed over.
        if (change.processIdentifier != 0 && change.processIdentifier != change.previousProcessIdentifier) {
            if (auto application = runningApplication(change.processIdentifier)) {
                post(WorkspaceNotification::didActivateApplication, *application);
            }
        }
        return;
    // Named one by one instead of under a default, so that a compiler warning can point out a
    // newly added kind.
    case Kind::clientWithdrawn:
    case Kind::minimizedChanged:
    case Kind::titleChanged:
    case Kind::stackingChanged:
        return;
    }
}

// The whole snapshot travels in the notification, so observers need not look the application up,
// which would fail after a termination.
void X11Workspace::post(std::string_view name, const RunningApplication& application) {
    Notification notification{std::string(name), {}};
    notification.userInfo.emplace(std::string(WorkspaceNotification::applicationKey), application);
    center_->post(notification);
}

bool X11Workspace::openURL(const URL& url) {
    return openURLWithDesktopHandler(url);
}

void X11Workspace::openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) {
    openURLWithDesktopHandlerReportingOutcome(url, *runLoop_, std::move(completion));
}

} // namespace wendlo
