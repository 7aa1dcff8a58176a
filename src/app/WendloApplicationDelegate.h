#pragma once

#include "app/PlatformServices.h"
#include "app/diagnostics/BugReportComposer.h"
#include "launcher/LauncherSessionCoordinator.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/SwitcherRehearsal.h"
#include "permissions/PermissionStatusCoordinator.h"
#include "permissions/window/PermissionOnboardingWindowController.h"
#include "platform/Logging.h"
#include "settings/PreferencesStore.h"
#include "settings/window/SettingsWindowController.h"
#include "switcher/GlobalShortcutInterceptor.h"
#include "switcher/SwitcherSessionCoordinator.h"
#include "windows/MostRecentlyUsedWindowTracker.h"

#include <functional>
#include <memory>

namespace wendlo {

// Builds every long-lived object of the engine once, in a fixed order, hands each its collaborators,
// and starts and stops the engine with the application's lifecycle. Timer actions hold the delegate
// weakly, so create it with `make`.
//
// The platform's set is complete (`missingPlatformService` answers none): the delegate stands in for
// no part of it. The overlay coordinator is built here on the platform's screens, pointer and panel;
// what it presents is told to its observers (the simulation's transcript adds itself there).
class WendloApplicationDelegate : public std::enable_shared_from_this<WendloApplicationDelegate> {
public:
    static constexpr double interceptionRetryInterval = 3.0;

    static std::shared_ptr<WendloApplicationDelegate> make(PlatformServices platform);

    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // The user opened the running application again: with none of its windows visible, the settings
    // open on the General pane, the way back when the menu-bar icon is hidden. Always false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // The permission watch saw Accessibility go from granted to not granted.
    void handleAccessibilityRevocation();

    const std::shared_ptr<PreferencesStore>& preferencesStore() const { return preferencesStore_; }
    const std::shared_ptr<PermissionStatusCoordinator>& permissionStatusCoordinator() const {
        return permissionStatusCoordinator_;
    }
    const std::shared_ptr<PermissionOnboardingWindowController>&
    permissionOnboardingWindowController() const {
        return permissionOnboardingWindowController_;
    }
    const std::shared_ptr<MostRecentlyUsedWindowTracker>& recencyTracker() const { return recencyTracker_; }
    const std::shared_ptr<SwitcherOverlayCoordinator>& overlayCoordinator() const {
        return overlayCoordinator_;
    }
    const std::shared_ptr<SwitcherSessionCoordinator>& switcherSessionCoordinator() const {
        return switcherSessionCoordinator_;
    }
    const std::shared_ptr<LauncherSessionCoordinator>& launcherSessionCoordinator() const {
        return launcherSessionCoordinator_;
    }
    const std::shared_ptr<GlobalShortcutInterceptor>& globalShortcutInterceptor() const {
        return globalShortcutInterceptor_;
    }
    const std::shared_ptr<WindowThumbnailCaptureService>& thumbnailCaptureService() const {
        return thumbnailCaptureService_;
    }
    const std::shared_ptr<SettingsWindowController>& settingsWindowController() const {
        return settingsWindowController_;
    }
    const std::shared_ptr<SoftwareUpdateService>& softwareUpdateService() const {
        return softwareUpdateService_;
    }
    const std::shared_ptr<BugReportComposer>& bugReportComposer() const { return bugReportComposer_; }
    const PlatformServices& platform() const { return platform_; }
    bool isWaitingForInterception() const { return interceptionRetryTimer_ != nullptr; }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    WendloApplicationDelegate(ConstructionKey, PlatformServices platform);

private:
    void startGlobalShortcutInterception();
    void retryGlobalShortcutInterception();
    void invalidateRetryTimer();
    void buildSettingsWindow();

    PlatformServices platform_;
    Logger log_{LogCategory::lifecycle};
    std::shared_ptr<PreferencesStore> preferencesStore_;
    std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator_;
    std::shared_ptr<MostRecentlyUsedWindowTracker> recencyTracker_;
    std::shared_ptr<WindowThumbnailCaptureService> thumbnailCaptureService_;
    // On a platform that draws the switcher ahead.
    std::shared_ptr<SwitcherRehearsal> switcherRehearsal_;
    std::shared_ptr<SwitcherOverlayCoordinator> overlayCoordinator_;
    std::shared_ptr<SwitcherSessionCoordinator> switcherSessionCoordinator_;
    std::shared_ptr<LauncherSessionCoordinator> launcherSessionCoordinator_;
    std::shared_ptr<GlobalShortcutInterceptor> globalShortcutInterceptor_;
    std::shared_ptr<PermissionOnboardingWindowController> permissionOnboardingWindowController_;
    std::shared_ptr<Timer> interceptionRetryTimer_;
    std::shared_ptr<SoftwareUpdateService> softwareUpdateService_;
    std::shared_ptr<BugReportComposer> bugReportComposer_;
    std::shared_ptr<SettingsWindowController> settingsWindowController_;
};

} // namespace wendlo
