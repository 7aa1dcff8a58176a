/*
 * Turns live reads of two system grants into one published snapshot. `refreshStatuses` compares
 * both grants with the stored snapshot and `status` compares one; either stores a new snapshot
 * only on a difference, so observers hear of changes and not of reads. Both work out a revocation
 * before they store, then run the handler directly or through the run loop. Polling, activation
 * and `requestAccess` all go through `refreshStatuses`, so they share its comparison and logging.
 */
#include "permissions/PermissionStatusCoordinator.h"

#include "platform/Logging.h"
#include "platform/SharedApplication.h"
#include "platform/URL.h"
#include "platform/WeakTarget.h"

namespace wendlo {

namespace {

constexpr Logger log{LogCategory::permission};

// Both snapshots must hold the accessibility entry: an empty `before`, as at the first refresh,
// gives false, and so does an entry missing from `after`. Granted to notGranted gives true;
// notGranted to notGranted gives false, so repeated polls stay quiet.
bool isRevocation(const PermissionStatusSnapshot& before, const PermissionStatusSnapshot& after) {
    const auto old = before.find(PermissionCapability::accessibility);
    const auto fresh = after.find(PermissionCapability::accessibility);
    return old != before.end() && old->second == PermissionGrantStatus::granted && fresh != after.end() &&
           fresh->second == PermissionGrantStatus::notGranted;
}

} // namespace

std::string_view caseName(PermissionGrantStatus status) {
    return status == PermissionGrantStatus::granted ? "granted" : "notGranted";
}

std::shared_ptr<PermissionStatusCoordinator> PermissionStatusCoordinator::make(
    std::shared_ptr<Accessibility> accessibility, std::shared_ptr<ScreenCapture> screenCapture,
    std::shared_ptr<Workspace> workspace, std::shared_ptr<NotificationCenter> defaultCenter,
    std::shared_ptr<RunLoop> mainRunLoop) {
    auto coordinator = std::make_shared<PermissionStatusCoordinator>(
        ConstructionKey(), std::move(accessibility), std::move(screenCapture), std::move(workspace),
        std::move(defaultCenter), std::move(mainRunLoop));
    // Fills the snapshot before the caller gets the coordinator, so no outside observer or handler
    // can be set yet. The observer is registered here and not in the constructor, because a weak
    // binding needs the finished `shared_ptr`.
    coordinator->refreshStatuses();
    coordinator->applicationDidBecomeActiveObserver_ = coordinator->defaultCenter_->addObserver(
        ApplicationNotification::didBecomeActive,
        weaklyBound(coordinator,
                    [](PermissionStatusCoordinator& self, const Notification&) { self.refreshStatuses(); }));
    return coordinator;
}

PermissionStatusCoordinator::PermissionStatusCoordinator(ConstructionKey,
                                                         std::shared_ptr<Accessibility> accessibility,
                                                         std::shared_ptr<ScreenCapture> screenCapture,
                                                         std::shared_ptr<Workspace> workspace,
                                                         std::shared_ptr<NotificationCenter> defaultCenter,
                                                         std::shared_ptr<RunLoop> mainRunLoop)
    : accessibility_(std::move(accessibility)), screenCapture_(std::move(screenCapture)),
      workspace_(std::move(workspace)), defaultCenter_(std::move(defaultCenter)),
      mainRunLoop_(std::move(mainRunLoop)) {}

PermissionStatusCoordinator::~PermissionStatusCoordinator() {
    // The token is empty if the object goes before `make` has registered the observer. The
    // callbacks hold the coordinator weakly and so do not delay this destructor, but the
    // registration and the timer still have to be ended.
    if (applicationDidBecomeActiveObserver_) {
        defaultCenter_->removeObserver(*applicationDidBecomeActiveObserver_);
    }
    stopPolling();
}

PermissionGrantStatus PermissionStatusCoordinator::liveStatus(PermissionCapability capability) const {
    // Whatever is not accessibility is read as screen recording. A further capability would need
    // its own branch here, in `requestAccess` and in `systemSettingsDeepLink`.
    const bool granted = capability == PermissionCapability::accessibility
                             ? accessibility_->isProcessTrusted()
                             : screenCapture_->preflightScreenCaptureAccess();
    return granted ? PermissionGrantStatus::granted : PermissionGrantStatus::notGranted;
}

PermissionGrantStatus PermissionStatusCoordinator::status(PermissionCapability capability) const {
    const PermissionGrantStatus live = liveStatus(capability);
    const PermissionStatusSnapshot& current = statusByCapability_.get();
    if (auto entry = current.find(capability); entry != current.end() && entry->second == live) {
        return live;
    }
    PermissionStatusSnapshot updated = current;
    updated[capability] = live;
    // Must come before `set`: `current` refers to the stored snapshot, so afterwards it would no
    // longer show the old grant and the revocation would be missed.
    const bool revoked = isRevocation(current, updated);
    statusByCapability_.set(std::move(updated));
    if (revoked) {
        // The caller may be a menu being built or a view being drawn: the engine is torn down after it.
        mainRunLoop_->dispatchAsync([weakSelf = weak_from_this()] {
            // A coordinator destroyed before the queue gets here is skipped, not kept alive. The
            // handler is looked up now, so one set in the meantime is the one called.
            if (auto self = weakSelf.lock()) {
                self->callRevocationHandler();
            }
        });
    }
    return live;
}

void PermissionStatusCoordinator::refreshStatuses() {
    PermissionStatusSnapshot fresh;
    for (PermissionCapability capability : allPermissionCapabilities) {
        fresh[capability] = liveStatus(capability);
    }
    const PermissionStatusSnapshot old = statusByCapability_.get();
    if (fresh == old) {
        return;
    }
    for (PermissionCapability capability : allPermissionCapabilities) {
        const auto entry = old.find(capability);
        if (entry == old.end() || entry->second != fresh[capability]) {
            log.info("permission status changed: %{public}s -> %{public}s", caseName(capability),
                     caseName(fresh[capability]));
        }
    }
    // Worked out before the next line moves `fresh` away. The handler runs last, so a handler that
    // refreshes again finds the revocation already stored and does not set it off a second time.
    const bool revoked = isRevocation(old, fresh);
    statusByCapability_.set(std::move(fresh));
    if (revoked) {
        callRevocationHandler();
    }
}

void PermissionStatusCoordinator::callRevocationHandler() const {
    if (accessibilityRevocationHandler_) {
        // A copy: the handler may replace itself while it runs.
        const std::function<void()> handler = accessibilityRevocationHandler_;
        handler();
    }
}

// The results of the requests are only logged; the snapshot comes from the closing refresh. The
// accessibility prompt does not wait for the user's answer, so that grant normally shows up at a
// later poll or activation.
void PermissionStatusCoordinator::requestAccess(PermissionCapability capability) {
    log.info("requesting permission for %{public}s", caseName(capability));
    if (capability == PermissionCapability::screenRecording) {
        const bool granted = screenCapture_->requestScreenCaptureAccess();
        log.info("screen recording access request returned: %{bool,public}d", granted);
    } else {
        const bool trusted =
            accessibility_->isProcessTrustedWithOptions(AccessibilityTrustPrompt::promptIfNotTrusted);
        log.info("accessibility trust prompt fired, currently trusted: %{bool,public}d", trusted);
    }
    refreshStatuses();
}

std::string_view PermissionStatusCoordinator::systemSettingsDeepLink(PermissionCapability capability) {
    return capability == PermissionCapability::accessibility
               ? "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"
               : "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
}

void PermissionStatusCoordinator::openSystemSettings(PermissionCapability capability) {
    if (permissionSettingsOpener_) {
        log.info("opening the settings for %{public}s", caseName(capability));
        permissionSettingsOpener_(capability);
        return;
    }
    const std::string_view link = systemSettingsDeepLink(capability);
    const std::optional<URL> url = URL::fromString(link);
    if (!url) {
        log.error("malformed System Settings deep link: %{public}s", link);
        return;
    }
    log.info("opening System Settings for %{public}s", caseName(capability));
    workspace_->openURL(*url);
}

void PermissionStatusCoordinator::startPolling() {
    if (pollingTimer_) {
        return;
    }
    refreshStatuses();
    // Common modes keep the timer firing while a menu is tracked. The first shot is a whole
    // interval away, hence the refresh above. The tolerance lets a shot due after 0.5 s come as
    // late as 0.6 s, so the system can group wake-ups.
    pollingTimer_ = mainRunLoop_->scheduleTimer(
        pollingInterval, TimerRepetition::repeating, RunLoopMode::commonModes,
        weaklyBound(shared_from_this(), [](PermissionStatusCoordinator& self) { self.refreshStatuses(); }));
    pollingTimer_->setTolerance(pollingTolerance);
}

void PermissionStatusCoordinator::stopPolling() {
    if (pollingTimer_) {
        pollingTimer_->invalidate();
        pollingTimer_.reset();
    }
}

} // namespace wendlo
