#pragma once

#include "platform/AccessibilityObservation.h"
#include "platform/AccessibilityObserverRegistry.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>

namespace wendlo {

// Accessibility observers over the simulated desktop. Each change of the desktop becomes the
// notification the real system posts ("AXFocusedWindowChanged" and "AXApplicationActivated" when focus
// moves, "AXWindowCreated", "AXUIElementDestroyed", "AXWindowMiniaturized", "AXWindowDeminiaturized"),
// queued on every observer of the process subscribed to it on the application element or on the
// window element itself, and delivered one per pass of the run loop through the observer's source: so
// only while the loop runs in a mode the source was added in, and never after the observer's last
// reference is gone. Nothing is posted while the program lacks Accessibility trust.
//
// Faults, from the application's description: `acceptsAccessibilityObservers` false makes
// AXObserverCreate fail with `cannotComplete`; each name in `refusedAccessibilityNotifications` is
// refused with `notificationUnsupported`; an application that does not answer fails each subscription
// with `cannotComplete` after the element's messaging timeout.
class SimulatedAccessibilityObservation final : public AccessibilityObservation {
public:
    explicit SimulatedAccessibilityObservation(std::shared_ptr<SimulatedDesktop> desktop);
    ~SimulatedAccessibilityObservation() override;

    AXError createObserver(ProcessIdentifier processIdentifier, AXObserverCallback callback,
                           AXObserver& observer) override;
    AXError addNotification(const AXObserver& observer, const AXUIElement& element,
                            std::string_view notification, void* context) override;
    AXError removeNotification(const AXObserver& observer, const AXUIElement& element,
                               std::string_view notification) override;

    // For tests: observers still referenced by someone, and their subscriptions for one process.
    std::size_t liveObserverCount() const;
    std::size_t subscriptionCount(ProcessIdentifier processIdentifier) const;

private:
    AXError admitSubscription(const AccessibilityObserver& observer, const AXUIElement& element) const;
    void post(const DesktopChange& change);

    std::shared_ptr<SimulatedDesktop> desktop_;
    AccessibilityObserverRegistry observers_;
    Subscription desktopSubscription_;
};

} // namespace wendlo
