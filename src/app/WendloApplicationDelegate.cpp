/*
 * Builds the engine's object graph from the platform services and drives it through launch,
 * activation, permission loss and termination. The constructor only wires objects together; window
 * tracking and shortcut interception begin at launch. If the event tap cannot be installed then, a
 * repeating timer keeps trying, and its presence is the sign that interception is still pending.
 * Losing the accessibility permission sends the engine back through that same start path, and
 * termination stops the timer, the tap and the tracking.
 */
#include "app/WendloApplicationDelegate.h"

#include "app/diagnostics/MainBundle.h"
#include "app/updates/StandardSoftwareUpdateService.h"
#include "launcher/InstalledApplicationLauncherMode.h"
#include "launcher/WindowLauncherMode.h"
#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"
#include "platform/WeakTarget.h"
#include "settings/SettingsNavigation.h"
#include "windows/AccessibilityWindowActivationService.h"
#include "windows/AccessibilityWindowEnumerationService.h"
#include "windows/AccessibilityWindowFocusEventSource.h"
#include "windows/FocusedWindowElement.h"
#include "windows/SkyLightPrivateWindowFocusService.h"

namespace wendlo {

// The launch and revocation paths call shared_from_this, which needs an owning shared_ptr, so
// instances are made here. That pointer is not yet usable inside the constructor, which is why
// callbacks bound to the delegate are set up later, at launch.
std::shared_ptr<WendloApplicationDelegate> WendloApplicationDelegate::make(PlatformServices platform) {
    return std::make_shared<WendloApplicationDelegate>(ConstructionKey(), std::move(platform));
}

// The objects are built in the order the engine depends on them; each is handed only what it uses.
WendloApplicationDelegate::WendloApplicationDelegate(ConstructionKey, PlatformServices platform)
    : platform_(std::move(platform)) {
    // The run loop is dereferenced without a check, so the set must hold one. Enumeration,
    // recency, thumbnails and the application launcher all take this one clock, which keeps their
    // times comparable.
    const Clock clock = platform_.mainRunLoop->clock();
    preferencesStore_ = std::make_shared<PreferencesStore>(platform_.userDefaults);
    permissionStatusCoordinator_ = PermissionStatusCoordinator::make(
        platform_.accessibility, platform_.screenCapture, platform_.workspace,
        platform_.defaultNotificationCenter, platform_.mainRunLoop);
    // Without an opener the coordinator keeps its own way of opening the settings.
    if (platform_.openPermissionSettings) {
        permissionStatusCoordinator_->setPermissionSettingsOpener(platform_.openPermissionSettings);
    }

    auto enumeration = std::make_shared<AccessibilityWindowEnumerationService>(
        platform_.windowServer, platform_.accessibility, platform_.workspace,
        platform_.currentProcessIdentifier, clock);
    auto focusEventSource =
        AccessibilityWindowFocusEventSource::make(platform_.accessibility, platform_.accessibilityObservation,
                                                  platform_.workspace, platform_.mainRunLoop);
    // Captures the two services rather than the delegate, so the tracker and the session
    // coordinator can hold it without forming an ownership cycle. The focused window is looked up
    // afresh at each call.
    const FocusedWindowProvider focusedWindow = [workspace = platform_.workspace,
                                                 accessibility = platform_.accessibility] {
        return focusedWindowElement(*accessibility, *workspace);
    };
    recencyTracker_ = std::make_shared<MostRecentlyUsedWindowTracker>(
        focusEventSource, clock, focusedWindow,
        [accessibility = platform_.accessibility](const AXUIElement& element) {
            return accessibility->processNamedBy(element);
        });
    // The tracker needs the event source to be constructed, so the link back from source to
    // tracker can be made only now.
    focusEventSource->setObserver(recencyTracker_);

    // The flag is tested before the path: a desktop without private focus gets the
    // NotOnThisDesktop form even if a path is set. Otherwise an empty path selects the service's
    // default, and a non-empty one is passed through.
    auto privateFocus =
        !platform_.hasPrivateWindowFocus
            ? std::make_shared<SkyLightPrivateWindowFocusService>(
                  platform_.dynamicLoader, SkyLightPrivateWindowFocusService::NotOnThisDesktop())
        : platform_.privateFrameworkPath.empty()
            ? std::make_shared<SkyLightPrivateWindowFocusService>(platform_.dynamicLoader)
            : std::make_shared<SkyLightPrivateWindowFocusService>(platform_.dynamicLoader,
                                                                  platform_.privateFrameworkPath);
    auto activation = std::make_shared<AccessibilityWindowActivationService>(
        recencyTracker_, privateFocus, platform_.accessibility, platform_.workspace);
    // A factor supplied by the platform wins. Otherwise it is read from the main screen at each
    // call, so a change of screen is picked up: a main screen with factor 2.0 gives 2.0, and no
    // main screen gives none.
    auto backingScale = platform_.mainScreenBackingScaleFactor;
    if (!backingScale && platform_.screens) {
        backingScale = [screens = platform_.screens]() -> std::optional<double> {
            const auto main = screens->mainScreen();
            return main ? std::optional(main->backingScaleFactor) : std::nullopt;
        };
    }
    auto thumbnailCaptureService = std::make_shared<ScreenCaptureKitWindowThumbnailCaptureService>(
        platform_.screenCapture, clock, backingScale, preferencesStore_);
    thumbnailCaptureService_ = thumbnailCaptureService;

    // One overlay coordinator serves the switcher, the launcher and the rehearsal, so they all
    // draw into the same panel.
    overlayCoordinator_ = std::make_shared<SwitcherOverlayCoordinator>(
        thumbnailCaptureService_, preferencesStore_, platform_.screens, platform_.pointerLocation,
        platform_.overlayPanelFactory);
    overlayCoordinator_->setLauncherModeKeys(platform_.wording->text(DesktopText::launcherKeys));
    // On other platforms the rehearsal stays null, which the launch step checks before using it.
    if (platform_.drawsSwitcherAhead) {
        switcherRehearsal_ =
            SwitcherRehearsal::make(enumeration, recencyTracker_, overlayCoordinator_, platform_.mainRunLoop,
                                    thumbnailCaptureService, platform_.observeSwitcherWindowChanges);
    }

    auto workspace = platform_.workspace;
    // Enumeration, recency and activation are the same objects the window launcher gets below, so
    // a window activated through either one counts in the same recency order.
    switcherSessionCoordinator_ = std::make_shared<SwitcherSessionCoordinator>(
        enumeration, recencyTracker_, overlayCoordinator_, activation,
        [workspace]() -> std::optional<ProcessIdentifier> {
            // Asked at each call, as the frontmost application changes between sessions; none is
            // passed on when no application is in front.
            auto frontmost = workspace->frontmostApplication();
            return frontmost ? std::optional(frontmost->processIdentifier) : std::nullopt;
        },
        focusedWindow);

    auto windowMode = std::make_shared<WindowLauncherMode>(enumeration, recencyTracker_, activation,
                                                           platform_.workspace, platform_.alertSound);
    auto applicationMode = std::make_shared<InstalledApplicationLauncherMode>(
        platform_.fileManager, platform_.workspace, platform_.alertSound, clock);
    launcherSessionCoordinator_ =
        std::make_shared<LauncherSessionCoordinator>(windowMode, applicationMode, overlayCoordinator_);

    // Both session coordinators must exist by now, since the interceptor routes keys to them. No
    // tap is installed until launch.
    globalShortcutInterceptor_ = std::make_shared<GlobalShortcutInterceptor>(
        switcherSessionCoordinator_, launcherSessionCoordinator_, preferencesStore_, platform_.eventTaps,
        platform_.mainRunLoop, platform_.workspace, platform_.distributedNotificationCenter);

    softwareUpdateService_ = StandardSoftwareUpdateService::create(platform_.updater);
    bugReportComposer_ = std::make_shared<BugReportComposer>(
        permissionStatusCoordinator_, platform_.pasteboard, platform_.systemInformation, wendloMainBundle(),
        std::string(bugReportRecipientAddress()), *platform_.wording);

    // Must precede buildSettingsWindow, which takes a weak pointer to this controller; taken from
    // an empty member, that pointer would stay empty and the welcome action would do nothing.
    permissionOnboardingWindowController_ = PermissionOnboardingWindowController::make(
        permissionStatusCoordinator_, platform_.application, platform_.applicationWindows,
        platform_.mainRunLoop, *platform_.wording, platform_.heldShortcuts);

    buildSettingsWindow();
}

// The window itself is made when it first opens; the action and the pane notification are answered
// from launch on.
void WendloApplicationDelegate::buildSettingsWindow() {
    SettingsWindowServices services;
    services.preferences = preferencesStore_;
    services.permissions = permissionStatusCoordinator_;
    services.softwareUpdates = softwareUpdateService_;
    services.loginItems = platform_.loginItems;
    services.runLoop = platform_.mainRunLoop;
    services.defaultCenter = platform_.defaultNotificationCenter;
    services.applicationWindows = platform_.applicationWindows;
    services.wording = platform_.wording;
    services.heldShortcuts = platform_.heldShortcuts;
    const std::shared_ptr<const Bundle> bundle = wendloMainBundle();
    // The identifier is passed on only if it is present and holds a string; a missing key or a
    // value of another type becomes none. The two version values go in as they were read.
    const std::optional<CFValue> identifier = bundle->objectForInfoDictionaryKey("CFBundleIdentifier");
    services.identity = {bundle->objectForInfoDictionaryKey("CFBundleShortVersionString"),
                         bundle->objectForInfoDictionaryKey("CFBundleVersion"),
                         identifier && identifier->stringValue()
                             ? std::optional<std::string>(*identifier->stringValue())
                             : std::nullopt};
    // The settings hold the welcome controller weakly, so the delegate decides how long it lives
    // and a late request is ignored.
    std::weak_ptr<PermissionOnboardingWindowController> welcome = permissionOnboardingWindowController_;
    services.showWelcomeWindow = [welcome] {
        if (auto controller = welcome.lock()) {
            controller->present();
        }
    };
    settingsWindowController_ = std::make_shared<SettingsWindowController>(std::move(services));
    std::weak_ptr<SettingsWindowController> controller = settingsWindowController_;
    // The application object is shared with the platform and may outlive this delegate, so the
    // handler keeps only a weak pointer and does nothing once the settings controller is gone.
    platform_.application->setActionHandler(showSettingsWindowAction, [controller] {
        if (auto settings = controller.lock()) {
            settings->showWindow();
        }
    });
}

void WendloApplicationDelegate::applicationDidFinishLaunching() {
    log_.info("applicationDidFinishLaunching — starting engine");
    // An agent without a Dock icon; only the welcome window brings the icon for as long as it is open.
    platform_.application->setActivationPolicy(ActivationPolicy::accessory);
    // Recency tracking starts before interception, so the window order is already being followed
    // when the first shortcut arrives.
    recencyTracker_->startTracking();
    startGlobalShortcutInterception();
    // Bound weakly: the delegate owns the coordinator, and a strong pointer in its handler would
    // keep both alive forever.
    permissionStatusCoordinator_->setAccessibilityRevocationHandler(
        weaklyBound(shared_from_this(),
                    [](WendloApplicationDelegate& delegate) { delegate.handleAccessibilityRevocation(); }));
    permissionOnboardingWindowController_->showIfNeeded();
    if (switcherRehearsal_) {
        // Previews are requested only when the preference is on and capture access is already
        // granted. With thumbnails turned off, the && stops early and the access check is not
        // made; the rehearsal still runs, with false.
        switcherRehearsal_->rehearseAtLaunch(preferencesStore_->preferences().thumbnailsEnabled &&
                                             platform_.screenCapture->preflightScreenCaptureAccess());
    }
    log_.info("launch complete");
}

void WendloApplicationDelegate::startGlobalShortcutInterception() {
    // This runs at launch and again after a revocation; clearing an earlier timer first means two
    // retry timers never run side by side.
    invalidateRetryTimer();
    if (globalShortcutInterceptor_->installEventTap()) {
        log_.info("global shortcut interception active");
        return;
    }
    log_.info("event tap unavailable (permissions pending) — retrying in background");
    // The timer repeats until an attempt succeeds or it is invalidated. Its callback is weakly
    // bound, so a pending retry does not keep the delegate alive.
    interceptionRetryTimer_ = platform_.mainRunLoop->scheduleTimer(
        interceptionRetryInterval, TimerRepetition::repeating, RunLoopMode::defaultMode,
        weaklyBound(shared_from_this(),
                    [](WendloApplicationDelegate& delegate) { delegate.retryGlobalShortcutInterception(); }));
}

void WendloApplicationDelegate::retryGlobalShortcutInterception() {
    // Reached from the timer and from activation. Without a timer no installation is pending, so
    // an activation while the tap is in place does not install it a second time.
    if (!interceptionRetryTimer_) {
        return;
    }
    // The timer is left running on failure, so the next tick tries again.
    if (!globalShortcutInterceptor_->installEventTap()) {
        return;
    }
    log_.info("global shortcut interception active after retry");
    invalidateRetryTimer();
}

void WendloApplicationDelegate::handleAccessibilityRevocation() {
    log_.error("accessibility revoked while running — tearing down interception");
    // The old tap is removed before a new one is attempted. While the permission is missing, the
    // attempt is expected to fail and leave the retry timer running, so interception returns by
    // itself after a new grant. The welcome window is presented outright here, where launch shows
    // it only if needed.
    globalShortcutInterceptor_->removeEventTap();
    startGlobalShortcutInterception();
    permissionOnboardingWindowController_->present();
}

// Reopening with no visible window brings up the general settings pane; with one visible, nothing
// is done. The result is false in both cases.
bool WendloApplicationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) {
        openSettingsWindow(SettingsPane::general, *platform_.defaultNotificationCenter,
                           *platform_.application);
    }
    return false;
}

void WendloApplicationDelegate::applicationDidBecomeActive() {
    // Coming back to the program is a likely moment for a permission to have just been granted, so
    // a pending installation is tried at once instead of at the next tick.
    retryGlobalShortcutInterception();
    const auto tap = globalShortcutInterceptor_->eventTap();
    // A tap can exist and yet be switched off. Key events may have passed unseen in the meantime,
    // such as the release of a held modifier, so after enabling it the interaction state is reset
    // rather than continued.
    if (tap && !platform_.eventTaps->isTapEnabled(*tap)) {
        platform_.eventTaps->enableTap(*tap, true);
        globalShortcutInterceptor_->resetInteractionState("tap found disabled on activation sweep");
    }
}

void WendloApplicationDelegate::applicationWillTerminate() {
    log_.info("applicationWillTerminate — tearing down");
    // The timer goes first, so that no retry can install a tap again after it has been removed.
    invalidateRetryTimer();
    globalShortcutInterceptor_->removeEventTap();
    recencyTracker_->stopTracking();
}

void WendloApplicationDelegate::invalidateRetryTimer() {
    if (interceptionRetryTimer_) {
        interceptionRetryTimer_->invalidate();
        // Resetting matters as much as invalidating: the retry method reads a non-null timer as
        // pending work. Calling this with no timer does nothing, so callers need not check.
        interceptionRetryTimer_.reset();
    }
}

} // namespace wendlo
