/*
 * Presents the session's windows as running applications and starts or activates applications on
 * request. The constructor fills `running_` from the windows that exist, and `handle` then keeps
 * it current: an application's first window adds it, the end of its last one removes it, and both
 * are posted to the notification center. Activation goes the other way, from an application to its
 * main window and on to the session. Reads of a running application return the snapshot taken when
 * it was added.
 */
#include "platform/wayland/WaylandWorkspace.h"

#include "platform/xdg/XdgLaunching.h"

#include <algorithm>
#include <cctype>

namespace wendlo {

namespace {

bool equalIgnoringCase(std::string_view left, std::string_view right) {
    // The sizes are compared first because `std::equal` reads as many characters from `right` as
    // `left` has.
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               // `std::tolower` is undefined for negative values, which a plain `char` above 127
               // can have.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

WaylandWorkspace::WaylandWorkspace(std::shared_ptr<WaylandSession> session,
                                   std::shared_ptr<XdgApplicationBundles> bundles,
                                   std::shared_ptr<NotificationCenter> center,
                                   std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), bundles_(std::move(bundles)), center_(std::move(center)),
      runLoop_(std::move(runLoop)), themeIcons_(XdgIconTheme::forEnvironment(configuredIconThemeName())) {
    for (const WaylandToplevel* toplevel : session_->toplevelsByRecency()) {
        // The windows come most recent first and `try_emplace` keeps an existing entry, so an
        // application's snapshot is made from its most recently active window.
        running_.try_emplace(toplevel->application, snapshotOf(*toplevel));
    }
    sessionSubscription_ =
        session_->observeChanges([this](const WaylandSessionChange& change) { handle(change); });
}

// Tries three rules over the whole list, strictest first, so an exact match late in the list beats
// a looser one early on. App id `Foo` finds identifier `Foo`, else an entry whose startup window
// class is `Foo`, else identifier `foo`.
std::optional<XdgApplication> WaylandWorkspace::entryForAppId(const std::vector<XdgApplication>& applications,
                                                              const std::string& appId) {
    if (appId.empty()) {
        return std::nullopt;
    }
    const auto matching = [&](auto&& matches) -> std::optional<XdgApplication> {
        const auto found = std::find_if(applications.begin(), applications.end(), matches);
        return found == applications.end() ? std::nullopt : std::optional(*found);
    };
    if (auto entry =
            matching([&](const XdgApplication& application) { return application.identifier == appId; })) {
        return entry;
    }
    if (auto entry = matching([&](const XdgApplication& application) {
            return !application.startupWindowClass.empty() && application.startupWindowClass == appId;
        })) {
        return entry;
    }
    return matching(
        [&](const XdgApplication& application) { return equalIgnoringCase(application.identifier, appId); });
}

RunningApplication WaylandWorkspace::snapshotOf(const WaylandToplevel& toplevel) const {
    RunningApplication application;
    application.processIdentifier = toplevel.application;
    application.activationPolicy = ActivationPolicy::regular;
    // The name falls back from the desktop entry to the app id and then to the window's title.
    // Only an entry gives a bundle path, an identifier and an icon.
    if (auto entry = entryForAppId(bundles_->rescanIfNeverScanned(), toplevel.appId)) {
        application.localizedName = entry->name;
        application.bundlePath = XdgApplicationBundles::bundlePathOf(*entry);
        application.bundleIdentifier = entry->identifier;
        application.icon = themeIcons_.icon(entry->icon);
    } else if (!toplevel.appId.empty()) {
        application.localizedName = toplevel.appId;
    } else if (!toplevel.title.empty()) {
        application.localizedName = toplevel.title;
    }
    return application;
}

std::vector<RunningApplication> WaylandWorkspace::runningApplications() const {
    std::vector<RunningApplication> applications;
    applications.reserve(running_.size());
    for (const auto& [identifier, application] : running_) {
        applications.push_back(application);
    }
    return applications;
}

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    // With no active window the number is 0, for which the session returns null, and so the result
    // is empty.
    const WaylandToplevel* active = session_->toplevel(session_->activeWindow());
    return active ? runningApplication(active->application) : std::nullopt;
}

std::optional<RunningApplication>
WaylandWorkspace::runningApplication(ProcessIdentifier processIdentifier) const {
    const auto found = running_.find(processIdentifier);
    return found == running_.end() ? std::nullopt : std::optional(found->second);
}

bool WaylandWorkspace::activateApplication(ProcessIdentifier processIdentifier, std::uint32_t) {
    // An application without windows has nothing to activate, so the caller gets false and can try
    // something else.
    const auto window = session_->mainWindowOf(processIdentifier);
    if (!window) {
        return false;
    }
    session_->requestActivation(*window);
    return true;
}

void WaylandWorkspace::openApplication(const std::string& applicationPath,
                                       std::function<void(std::optional<std::string>)> completion) {
    std::optional<std::string> error =
        openApplicationBundle(*bundles_, applicationPath, [this](const std::string& bundlePath) {
            for (const auto& [identifier, running] : running_) {
                // The path alone isn't enough: if the activation fails, the search goes on, and
                // false at the end tells the opener that no running instance was brought forward.
                if (running.bundlePath == bundlePath && activateApplication(identifier, 0)) {
                    return true;
                }
            }
            return false;
        });
    // Success and failure both report through the run loop; an empty error means success. Both
    // values are moved into the closure, which outlives this call.
    runLoop_->dispatchAsync([completion = std::move(completion), error = std::move(error)] {
        if (completion) {
            completion(error);
        }
    });
}

ImageReference WaylandWorkspace::iconForFile(const std::string& path) const {
    if (auto application = bundles_->applicationAt(path)) {
        // An application whose icon the theme lacks gets the generic icon below, as does a path
        // that is no application.
        if (ImageReference icon = themeIcons_.icon(application->icon)) {
            return icon;
        }
    }
    return themeIcons_.icon("application-x-executable");
}

bool WaylandWorkspace::openURL(const URL& url) {
    return openURLWithDesktopHandler(url);
}

void WaylandWorkspace::openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) {
    openURLWithDesktopHandlerReportingOutcome(url, *runLoop_, std::move(completion));
}

void WaylandWorkspace::handle(const WaylandSessionChange& change) {
    using Kind = WaylandSessionChange::Kind;
    switch (change.kind) {
    case Kind::toplevelAdded:
        // Further windows of a running application change nothing here: its snapshot stays and no
        // second launch is posted.
        if (!running_.contains(change.application)) {
            if (const WaylandToplevel* toplevel = session_->toplevel(change.window)) {
                const RunningApplication& launched =
                    running_.emplace(change.application, snapshotOf(*toplevel)).first->second;
                post(WorkspaceNotification::didLaunchApplication, launched);
            }
        }
        return;
    case Kind::toplevelClosed: {
        // The session has already removed the closed window, so this asks whether others remain.
        if (session_->applicationHasWindows(change.application)) {
            return;
        }
        const auto gone = running_.find(change.application);
        if (gone != running_.end()) {
            // Moved out before the erase destroys the entry. The notification comes last, so that
            // its observers no longer find the application among the running ones.
            const RunningApplication terminated = std::move(gone->second);
            running_.erase(gone);
            post(WorkspaceNotification::didTerminateApplication, terminated);
        }
        return;
    }
    case Kind::activeWindowChanged:
        // A switch between two windows of one application isn't an activation of it. At first the
        // previous application is 0, so the first activation is posted.
        if (change.application != change.previousApplication) {
            // The session reports a window as added before it reports it active, so a newly
            // launched application is in `running_` by now.
            if (auto application = runningApplication(change.application)) {
                post(WorkspaceNotification::didActivateApplication, *application);
            }
        }
        return;
    case Kind::minimizedChanged:
    case Kind::titleChanged:
        return;
    }
}

void WaylandWorkspace::post(std::string_view name, const RunningApplication& application) {
    Notification notification{std::string(name), {}};
    // Observers find the application's snapshot in `userInfo` under this key.
    notification.userInfo.emplace(std::string(WorkspaceNotification::applicationKey), application);
    center_->post(notification);
}

} // namespace wendlo
