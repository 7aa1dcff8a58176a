#include "platform/wayland/WaylandWorkspace.h"

#include "platform/xdg/XdgLaunching.h"

#include <algorithm>
#include <cctype>

namespace wendlo {

namespace {

bool equalIgnoringCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

WaylandWorkspace::WaylandWorkspace(std::shared_ptr<WaylandSession> session,
                                   std::shared_ptr<XdgApplicationBundles> bundles,
                                   std::shared_ptr<NotificationCenter> center,
                                   std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), bundles_(std::move(bundles)), center_(center),
      runLoop_(std::move(runLoop)), running_(std::move(center)),
      themeIcons_(XdgIconTheme::forEnvironment(configuredIconThemeName())) {
    for (const WaylandToplevel* toplevel : session_->toplevelsByRecency()) {
        running_.adopt(toplevel->application, [&] { return snapshotOf(*toplevel); });
    }
    sessionSubscription_ =
        session_->observeChanges([this](const WaylandSessionChange& change) { handle(change); });
}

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
    return running_.all();
}

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    const WaylandToplevel* active = session_->toplevel(session_->activeWindow());
    return active ? runningApplication(active->application) : std::nullopt;
}

std::optional<RunningApplication>
WaylandWorkspace::runningApplication(ProcessIdentifier processIdentifier) const {
    return running_.find(processIdentifier);
}

bool WaylandWorkspace::activateApplication(ProcessIdentifier processIdentifier, std::uint32_t) {
    const auto window = session_->mainWindowOf(processIdentifier);
    if (!window) {
        return false;
    }
    session_->requestActivation(*window);
    return true;
}

void WaylandWorkspace::openApplication(const std::string& applicationPath,
                                       std::function<void(Expected<void>)> completion) {
    Expected<void> outcome =
        openApplicationBundle(*bundles_, applicationPath, [this](const std::string& bundlePath) {
            for (const ProcessIdentifier application : running_.runningFrom(bundlePath)) {
                if (activateApplication(application, 0)) {
                    return true;
                }
            }
            return false;
        });
    runLoop_->dispatchAsync([completion = std::move(completion), outcome = std::move(outcome)] {
        if (completion) {
            completion(outcome);
        }
    });
}

ImageReference WaylandWorkspace::iconForFile(const std::string& path) const {
    if (auto application = bundles_->applicationAt(path)) {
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
        if (const WaylandToplevel* toplevel = session_->toplevel(change.window)) {
            running_.windowAppeared(change.application, [&] { return snapshotOf(*toplevel); });
        }
        return;
    case Kind::toplevelClosed:
        if (!session_->applicationHasWindows(change.application)) {
            running_.lastWindowGone(change.application);
        }
        return;
    case Kind::activeWindowChanged:
        running_.activeWindowMoved(change.application, change.previousApplication);
        return;
    case Kind::minimizedChanged:
    case Kind::titleChanged:
        return;
    }
}

} // namespace wendlo
