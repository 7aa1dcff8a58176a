#include "platform/x11/X11Workspace.h"

#include "platform/posix/FileContents.h"
#include "platform/xdg/XdgLaunching.h"

namespace wendlo {

namespace {

std::string processName(ProcessIdentifier processIdentifier) {
    if (processIdentifier <= 0) {
        return {};
    }
    // The kernel keeps 15 bytes of the name and ends it with a newline.
    constexpr std::size_t maximumCommSize = 64;
    const std::string comm =
        readFileContents("/proc/" + std::to_string(processIdentifier) + "/comm", maximumCommSize).valueOr("");
    return comm.substr(0, comm.find('\n'));
}

} // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11Session> session,
                           std::shared_ptr<XdgApplicationBundles> bundles,
                           std::shared_ptr<NotificationCenter> center, std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), bundles_(std::move(bundles)), center_(center),
      runLoop_(std::move(runLoop)), running_(std::move(center)), themeIcons_(session_->connection()),
      windowIcons_(std::make_unique<X11WindowIcons>(session_)) {
    for (const X11Client* client : session_->clientsFrontToBack()) {
        running_.adopt(client->processIdentifier, [&] { return snapshotOf(*client); });
    }
    sessionSubscription_ =
        session_->observeChanges([this](const X11SessionChange& change) { handle(change); });
}

std::optional<XdgApplication> X11Workspace::entryFor(const X11Client& client) const {
    if (client.instanceName.empty() && client.className.empty()) {
        return std::nullopt;
    }
    const auto& applications = bundles_->rescanIfNeverScanned();
    for (const XdgApplication& application : applications) {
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

std::vector<RunningApplication> X11Workspace::runningApplications() const {
    return running_.all();
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    const X11Client* active = session_->client(session_->activeWindow());
    return active ? runningApplication(active->processIdentifier) : std::nullopt;
}

std::optional<RunningApplication>
X11Workspace::runningApplication(ProcessIdentifier processIdentifier) const {
    return running_.find(processIdentifier);
}

bool X11Workspace::activateApplication(ProcessIdentifier processIdentifier, std::uint32_t) {
    const auto window = session_->mainWindowOf(processIdentifier);
    if (!window) {
        return false;
    }
    session_->requestActivation(*window);
    return true;
}

void X11Workspace::openApplication(const std::string& applicationPath,
                                   std::function<void(Expected<void>)> completion) {
    Expected<void> opened = open(applicationPath);
    runLoop_->dispatchAsync([completion = std::move(completion), opened = std::move(opened)] {
        if (completion) {
            completion(opened);
        }
    });
}

Expected<void> X11Workspace::open(const std::string& applicationPath) {
    return openApplicationBundle(*bundles_, applicationPath, [this](const std::string& bundlePath) {
        for (const ProcessIdentifier process : running_.runningFrom(bundlePath)) {
            if (activateApplication(process, 0)) {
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
    return themeIcons_.icon("application-x-executable");
}

ImageReference X11Workspace::windowIcon(WindowIdentifier windowIdentifier, int pixelSide) const {
    const auto window = xcb_window_t(windowIdentifier);
    ImageReference own = windowIcons_->icon(window, pixelSide);
    if (own && windowIcons_->largestSide(window) < ownIconSide) {
        const X11Client* client = session_->client(window);
        const auto application = client ? running_.find(client->processIdentifier) : std::nullopt;
        if (application && application->icon) {
            return nullptr;
        }
    }
    return own;
}

void X11Workspace::handle(const X11SessionChange& change) {
    using Kind = X11SessionChange::Kind;
    switch (change.kind) {
    case Kind::clientAdded:
        if (const X11Client* client = session_->client(change.window)) {
            running_.windowAppeared(change.processIdentifier, [&] { return snapshotOf(*client); });
        }
        return;
    case Kind::clientRemoved: {
        // A window that only left the client list (withdrawn, or a window manager being replaced)
        // keeps its application running.
        if (!session_->applicationHasWindows(change.processIdentifier)) {
            running_.lastWindowGone(change.processIdentifier);
        }
        return;
    }
    case Kind::activeWindowChanged:
        running_.activeWindowMoved(change.processIdentifier, change.previousProcessIdentifier);
        return;
    case Kind::clientWithdrawn:
    case Kind::minimizedChanged:
    case Kind::titleChanged:
    case Kind::stackingChanged:
        return;
    }
}

bool X11Workspace::openURL(const URL& url) {
    return openURLWithDesktopHandler(url);
}

void X11Workspace::openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) {
    openURLWithDesktopHandlerReportingOutcome(url, *runLoop_, std::move(completion));
}

} // namespace wendlo
