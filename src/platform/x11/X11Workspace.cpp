#include "platform/x11/X11Workspace.h"

#include "platform/posix/FileContents.h"
#include "platform/posix/JournalLogSink.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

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

Failure cannotOpen(const std::string& name) {
    return Failure("The application “" + name + "” can’t be opened.");
}

} // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11Session> session,
                           std::shared_ptr<XdgApplicationBundles> bundles,
                           std::shared_ptr<NotificationCenter> center, std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), bundles_(std::move(bundles)), center_(std::move(center)),
      runLoop_(std::move(runLoop)), themeIcons_(session_->connection()),
      windowIcons_(std::make_unique<X11WindowIcons>(session_)) {
    for (const X11Client* client : session_->clientsFrontToBack()) {
        running_.try_emplace(client->processIdentifier, snapshotOf(*client));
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
    const auto application = bundles_->applicationAt(applicationPath);
    if (!application) {
        const auto slash = applicationPath.find_last_of('/');
        std::string name = slash == std::string::npos ? applicationPath : applicationPath.substr(slash + 1);
        if (name.ends_with(".app")) {
            name.resize(name.size() - 4);
        }
        return cannotOpen(name);
    }
    for (const auto& [process, running] : running_) {
        if (running.bundlePath == applicationPath && activateApplication(process, 0)) {
            return {};
        }
    }
    const auto arguments =
        execArguments(application->exec, application->name, application->icon, application->entryPath);
    if (!arguments) {
        return cannotOpen(application->name);
    }
    // Straight to exec, never through a shell: the entry's text cannot become a command line. What the
    // application writes is its own: to the journal under its name, else nowhere, never into ours.
    QProcess process;
    QStringList qtArguments;
    const QString program = QString::fromStdString(arguments->front());
    const QString systemdCat = QStandardPaths::findExecutable(QStringLiteral("systemd-cat"));
    if (JournalLogSink::isJournalAvailable() && !systemdCat.isEmpty()) {
        process.setProgram(systemdCat);
        qtArguments << QStringLiteral("--identifier=") + QFileInfo(program).fileName() << QStringLiteral("--")
                    << program;
    } else {
        process.setProgram(program);
    }
    for (std::size_t index = 1; index < arguments->size(); ++index) {
        qtArguments.push_back(QString::fromStdString((*arguments)[index]));
    }
    process.setArguments(qtArguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return Failure("The application “" + application->name +
                       "” could not be launched because a miscellaneous error occurred.");
    }
    return {};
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
        if (!running_.contains(change.processIdentifier)) {
            if (const X11Client* client = session_->client(change.window)) {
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
            const RunningApplication terminated = std::move(gone->second);
            running_.erase(gone);
            post(WorkspaceNotification::didTerminateApplication, terminated);
        }
        return;
    }
    case Kind::activeWindowChanged:
        if (change.processIdentifier != 0 && change.processIdentifier != change.previousProcessIdentifier) {
            if (auto application = runningApplication(change.processIdentifier)) {
                post(WorkspaceNotification::didActivateApplication, *application);
            }
        }
        return;
    case Kind::clientWithdrawn:
    case Kind::minimizedChanged:
    case Kind::titleChanged:
    case Kind::stackingChanged:
        return;
    }
}

void X11Workspace::post(std::string_view name, const RunningApplication& application) {
    Notification notification{std::string(name), {}};
    notification.userInfo.emplace(std::string(WorkspaceNotification::applicationKey), application);
    center_->post(notification);
}

namespace {

// xdg-open with the URL as its one argument, never through a shell; nothing when it is not installed.
std::unique_ptr<QProcess> urlOpener(const URL& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return nullptr;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(opener);
    process->setArguments({QString::fromStdString(url.absoluteString())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    return process;
}

} // namespace

bool X11Workspace::openURL(const URL& url) {
    const auto process = urlOpener(url);
    return process && process->startDetached();
}

void X11Workspace::openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) {
    std::unique_ptr<QProcess> owned = urlOpener(url);
    if (!owned) {
        runLoop_->dispatchAsync([completion = std::move(completion)] { completion(false); });
        return;
    }
    QProcess* process = owned.release(); // deleted once it has ended
    auto answered = std::make_shared<bool>(false);
    const auto answer = [process, answered, completion = std::move(completion)](bool opened) {
        if (std::exchange(*answered, true)) {
            return;
        }
        process->deleteLater();
        completion(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [answer](int exitCode, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer(false);
        }
    });
    process->start();
}

} // namespace wendlo
