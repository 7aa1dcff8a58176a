#pragma once

#include "platform/InMemoryNotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>

namespace wendlo {

// NSWorkspace over the simulated desktop. Launches, activations and terminations of the desktop are
// posted on the workspace's notification centre from the main queue, as the system delivers them,
// each carrying the application's snapshot under "NSWorkspaceApplicationKey". The accessory and
// prohibited policies, hidden applications and the program's own process are all listed, as the real
// workspace lists them. Opening an application works on the bundles installed on the desktop
// (`SimulatedDesktop::installApplication`): a running one comes forward, another is launched and
// activated, and the completion follows on a later pass of the main queue. The icon of an installed
// bundle is its application's icon; other files get a generic icon, as the Finder gives them.
class SimulatedWorkspace final : public Workspace {
public:
    explicit SimulatedWorkspace(std::shared_ptr<SimulatedDesktop> desktop);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<RunningApplication> runningApplication(ProcessIdentifier processIdentifier) const override;
    bool activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) override;
    NotificationCenter& notificationCenter() override { return *notificationCenter_; }
    void openApplication(const std::string& applicationPath,
                         std::function<void(Expected<void> opened)> completion) override;
    ImageReference iconForFile(const std::string& path) const override;
    // Every URL is taken, and recorded on the desktop.
    bool openURL(const URL& url) override;

    InMemoryNotificationCenter& simulatedNotificationCenter() { return *notificationCenter_; }
    // The options of every activateApplication call, in order.
    const std::vector<std::uint32_t>& activationRequests() const { return activationRequests_; }

    // Posts a system notification without user info (sleep, screens sleep, session switch).
    void postSystemNotification(std::string_view name);

    static RunningApplication snapshot(const SimulatedApplication& application);

private:
    void reportChange(const DesktopChange& change);
    // Launches the bundle's application or brings the running one forward; the error's description
    // when the path is no installed bundle or the launch fails.
    static Expected<void> open(SimulatedDesktop& desktop, const std::string& applicationPath);
    static Failure cannotOpenError(const std::string& applicationPath);
    static ImageReference genericIcon(const std::string& name);

    std::shared_ptr<SimulatedDesktop> desktop_;
    std::shared_ptr<InMemoryNotificationCenter> notificationCenter_ =
        std::make_shared<InMemoryNotificationCenter>();
    std::vector<std::uint32_t> activationRequests_;
    Subscription desktopSubscription_;
};

} // namespace wendlo
