#pragma once

#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11ThemeIcons.h"
#include "platform/x11/X11WindowIcons.h"
#include "platform/xdg/XdgApplicationBundles.h"

#include <memory>
#include <unordered_map>

namespace wendlo {

// The workspace over the session's model. A running application is one of the session's
// applications (a WM_CLASS, whichever processes show its windows; the program itself) with managed
// clients; its name comes from the matching desktop entry (StartupWMClass, else the WM_CLASS instance
// or class as the entry's id), else the WM_CLASS class, else /proc/PID/comm of the window's process.
// Frontmost: the application of the active window. Activating asks the window manager to activate
// the application's main window.
//
// Notifications on `center`: launched when an application's first client appears, terminated when
// its last window is destroyed (a window that only leaves the client list, as when the window manager
// is replaced, ends nothing), activated when the active window moves to another application; posted
// on the loop as the model takes the change. Opening an application bundle runs its entry's Exec
// detached (no shell), or activates it when it already runs; the completion comes on the main queue.
class X11Workspace final : public Workspace {
public:
    X11Workspace(std::shared_ptr<X11Session> session, std::shared_ptr<XdgApplicationBundles> bundles,
                 std::shared_ptr<NotificationCenter> center, std::shared_ptr<RunLoop> runLoop);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<RunningApplication> runningApplication(ProcessIdentifier processIdentifier) const override;
    bool activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) override;
    NotificationCenter& notificationCenter() override { return *center_; }
    void openApplication(const std::string& applicationPath,
                         std::function<void(std::optional<std::string>)> completion) override;
    ImageReference iconForFile(const std::string& path) const override;
    // The client's _NET_WM_ICON, unless it holds only images smaller than `ownIconSide` and the
    // application's desktop entry names an icon the theme has: that is then the better picture of the
    // same application, and it passes over the stand-in icon some window managers (openbox) put on
    // every window that has none of its own.
    static constexpr int ownIconSide = 64;
    ImageReference windowIcon(WindowIdentifier windowIdentifier, int pixelSide) const override;
    // Through the freedesktop handler of the scheme, xdg-open (whatever Qt platform the program's
    // windows use): true when it could be started. Its output goes nowhere.
    bool openURL(const URL& url) override;
    // Done when xdg-open ends: opened when it exits with 0 (it exits non-zero when no application
    // handles the scheme), not when it is missing or cannot start.
    void openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) override;

private:
    RunningApplication snapshotOf(const X11Client& client) const;
    std::optional<XdgApplication> entryFor(const X11Client& client) const;
    std::optional<std::string> open(const std::string& applicationPath);
    void handle(const X11SessionChange& change);
    void post(std::string_view name, const RunningApplication& application);

    std::shared_ptr<X11Session> session_;
    std::shared_ptr<XdgApplicationBundles> bundles_;
    std::shared_ptr<NotificationCenter> center_;
    std::shared_ptr<RunLoop> runLoop_;
    X11ThemeIcons themeIcons_;
    std::unique_ptr<X11WindowIcons> windowIcons_;
    // What each running process looked like, so that its termination can still name it.
    std::unordered_map<ProcessIdentifier, RunningApplication> running_;
    Subscription sessionSubscription_;
};

} // namespace wendlo
