#pragma once

#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/xdg/XdgApplicationBundles.h"
#include "platform/xdg/XdgThemeIcons.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace wendlo {

// The workspace over the session's model. A running application is one of the session's
// applications (an app id, whichever processes show its windows; the program itself) with
// toplevels; its name and icon come from the desktop entry the app id names (its desktop-file id,
// else its StartupWMClass; then the id without regard to case), else the app id itself, else the
// window's title. Frontmost: the application of the active window. Activating asks the compositor to
// activate the application's most recent window.
//
// Notifications on `center`: launched when an application's first toplevel appears, terminated when
// its last one closes, activated when the active window moves to another application; posted on the
// loop as the model takes the change. Opening an application bundle runs its entry's Exec detached,
// or activates it when it already runs; the completion comes on the main queue. Windows have no icons
// of their own here (the protocol carries none): the application's icon stands for them.
class WaylandWorkspace final : public Workspace {
public:
    WaylandWorkspace(std::shared_ptr<WaylandSession> session, std::shared_ptr<XdgApplicationBundles> bundles,
                     std::shared_ptr<NotificationCenter> center, std::shared_ptr<RunLoop> runLoop);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<RunningApplication> runningApplication(ProcessIdentifier processIdentifier) const override;
    bool activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) override;
    NotificationCenter& notificationCenter() override { return *center_; }
    void openApplication(const std::string& applicationPath,
                         std::function<void(std::optional<std::string>)> completion) override;
    ImageReference iconForFile(const std::string& path) const override;
    ImageReference windowIcon(WindowIdentifier, int) const override { return nullptr; }
    bool openURL(const URL& url) override;
    void openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) override;

    // The desktop entry an app id names, among `applications`.
    static std::optional<XdgApplication> entryForAppId(const std::vector<XdgApplication>& applications,
                                                       const std::string& appId);

private:
    RunningApplication snapshotOf(const WaylandToplevel& toplevel) const;
    void handle(const WaylandSessionChange& change);
    void post(std::string_view name, const RunningApplication& application);

    std::shared_ptr<WaylandSession> session_;
    std::shared_ptr<XdgApplicationBundles> bundles_;
    std::shared_ptr<NotificationCenter> center_;
    std::shared_ptr<RunLoop> runLoop_;
    XdgThemeIcons themeIcons_;
    // What each running application looked like, so that its termination can still name it.
    std::unordered_map<ProcessIdentifier, RunningApplication> running_;
    Subscription sessionSubscription_;
};

} // namespace wendlo
