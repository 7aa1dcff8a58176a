#pragma once

#include "platform/Accessibility.h"
#include "platform/NotificationCenter.h"
#include "platform/Observable.h"
#include "platform/RunLoop.h"
#include "platform/ScreenCapture.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherProtocols.h"

#include <functional>
#include <map>
#include <memory>

namespace wendlo {

using PermissionStatusSnapshot = std::map<PermissionCapability, PermissionGrantStatus>;

// The one place that reads, caches, requests and deep-links the Accessibility and Screen Recording
// grants. Main thread only; create it with `make`, since the did-become-active observer, the polling
// timer and deferred calls hold it weakly.
//
// The snapshot (`statusByCapability`) is empty before the first refresh (run by `make`) and afterwards
// always holds both capabilities. Live grants are read: at creation, each time the application becomes
// active, after every request, every 0.5 s while polling runs, and by `status` for the one capability
// asked about. Nothing else reads them.
//
// The revocation handler runs exactly once for each change of Accessibility from granted to not granted,
// whichever read first stores it, and always after the snapshot shows it: synchronously at the end of
// `refreshStatuses`, or on the next pass of the main queue when `status` stored it, because `status` is
// read from menus and views that must not have the engine torn down under them. It never runs for the
// first snapshot, nor while Accessibility stays missing, nor for Screen Recording.
class PermissionStatusCoordinator final : public PermissionStatusProviding,
                                          public std::enable_shared_from_this<PermissionStatusCoordinator> {
public:
    static constexpr double pollingInterval = 0.5;
    static constexpr double pollingTolerance = 0.1;

    static std::shared_ptr<PermissionStatusCoordinator>
    make(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<ScreenCapture> screenCapture,
         std::shared_ptr<Workspace> workspace, std::shared_ptr<NotificationCenter> defaultCenter,
         std::shared_ptr<RunLoop> mainRunLoop);
    ~PermissionStatusCoordinator() override;
    PermissionStatusCoordinator(const PermissionStatusCoordinator&) = delete;
    PermissionStatusCoordinator& operator=(const PermissionStatusCoordinator&) = delete;

    // The live status of one capability; a changed value replaces that entry alone (observers told).
    PermissionGrantStatus status(PermissionCapability capability) const override;
    // Shows the system's request for the grant, then refreshes.
    void requestAccess(PermissionCapability capability) override;
    // Opens the capability's privacy pane of System Settings, or, on a desktop that has none, the
    // place the desktop's opener shows (`setPermissionSettingsOpener`).
    void openSystemSettings(PermissionCapability capability) override;
    void setPermissionSettingsOpener(std::function<void(PermissionCapability)> opener) {
        permissionSettingsOpener_ = std::move(opener);
    }

    // Idempotent in both directions: one timer at most.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return pollingTimer_ != nullptr; }
    // Re-reads both grants and publishes them when anything changed.
    void refreshStatuses();

    const PermissionStatusSnapshot& statusByCapability() const { return statusByCapability_.get(); }
    [[nodiscard]] Subscription
    observeStatusByCapability(std::function<void(const PermissionStatusSnapshot&)> observer) {
        return statusByCapability_.observe(std::move(observer));
    }
    void setAccessibilityRevocationHandler(std::function<void()> handler) {
        accessibilityRevocationHandler_ = std::move(handler);
    }

    // "x-apple.systempreferences:…" of the capability's privacy pane.
    static std::string_view systemSettingsDeepLink(PermissionCapability capability);

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    PermissionStatusCoordinator(ConstructionKey, std::shared_ptr<Accessibility> accessibility,
                                std::shared_ptr<ScreenCapture> screenCapture,
                                std::shared_ptr<Workspace> workspace,
                                std::shared_ptr<NotificationCenter> defaultCenter,
                                std::shared_ptr<RunLoop> mainRunLoop);

private:
    PermissionGrantStatus liveStatus(PermissionCapability capability) const;
    void callRevocationHandler() const;

    std::shared_ptr<Accessibility> accessibility_;
    std::shared_ptr<ScreenCapture> screenCapture_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<NotificationCenter> defaultCenter_;
    std::shared_ptr<RunLoop> mainRunLoop_;
    // `status` is a read for its callers, yet it keeps the snapshot current.
    mutable ObservableValue<PermissionStatusSnapshot> statusByCapability_;
    std::function<void()> accessibilityRevocationHandler_;
    std::function<void(PermissionCapability)> permissionSettingsOpener_;
    std::shared_ptr<Timer> pollingTimer_;
    std::optional<NotificationObservationToken> applicationDidBecomeActiveObserver_;
};

// "granted", "notGranted": the case name written into log lines.
std::string_view caseName(PermissionGrantStatus status);

} // namespace wendlo
