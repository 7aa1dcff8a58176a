#include "platform/wayland/WaylandAccessibilityObservation.h"

#include <algorithm>
#include <array>

namespace wendlo {

namespace {

constexpr std::array supportedNotifications{
    AccessibilityNotification::focusedWindowChanged, AccessibilityNotification::applicationActivated,
    AccessibilityNotification::windowCreated,        AccessibilityNotification::elementDestroyed,
    AccessibilityNotification::windowMiniaturized,   AccessibilityNotification::windowDeminiaturized};

} // namespace

WaylandAccessibilityObservation::WaylandAccessibilityObservation(std::shared_ptr<WaylandSession> session,
                                                                 std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), runLoop_(std::move(runLoop)) {
    sessionSubscription_ =
        session_->observeChanges([this](const WaylandSessionChange& change) { handle(change); });
}

AXError WaylandAccessibilityObservation::createObserver(ProcessIdentifier processIdentifier,
                                                        AXObserverCallback callback, AXObserver& observer) {
    if (processIdentifier == 0 || !callback) {
        return AXError::illegalArgument;
    }
    observer = observers_.create(processIdentifier, callback);
    return AXError::success;
}

AXError WaylandAccessibilityObservation::addNotification(const AXObserver& observer,
                                                         const AXUIElement& element,
                                                         std::string_view notification, void* context) {
    if (!observers_.owns(observer)) {
        return AXError::invalidUIElementObserver;
    }
    if (!element || element.processIdentifier() != observer->processIdentifier()) {
        return AXError::illegalArgument;
    }
    if (std::find(supportedNotifications.begin(), supportedNotifications.end(), notification) ==
        supportedNotifications.end()) {
        return AXError::notificationUnsupported;
    }
    return observers_.subscribe(observer, element, notification, context);
}

AXError WaylandAccessibilityObservation::removeNotification(const AXObserver& observer,
                                                            const AXUIElement& element,
                                                            std::string_view notification) {
    return observers_.unsubscribe(observer, element, notification);
}

void WaylandAccessibilityObservation::handle(const WaylandSessionChange& change) {
    using Kind = WaylandSessionChange::Kind;
    const AXUIElement window = AXUIElement::make(change.application, change.window);
    switch (change.kind) {
    case Kind::activeWindowChanged:
        if (change.previousApplication != change.application) {
            post(change.application, AXUIElement::application(change.application),
                 AccessibilityNotification::applicationActivated);
        }
        post(change.application, window, AccessibilityNotification::focusedWindowChanged);
        return;
    case Kind::toplevelAdded:
        post(change.application, window, AccessibilityNotification::windowCreated);
        return;
    case Kind::toplevelClosed:
        post(change.application, window, AccessibilityNotification::elementDestroyed);
        return;
    case Kind::minimizedChanged:
        if (const WaylandToplevel* toplevel = session_->toplevel(change.window)) {
            post(change.application, window,
                 toplevel->minimized ? AccessibilityNotification::windowMiniaturized
                                     : AccessibilityNotification::windowDeminiaturized);
        }
        return;
    case Kind::titleChanged:
        return;
    }
}

void WaylandAccessibilityObservation::post(ProcessIdentifier application, const AXUIElement& element,
                                           std::string_view notification) {
    observers_.post(application, element, notification, *runLoop_);
}

} // namespace wendlo
