#include "platform/DesktopAccessibilityObservation.h"

#include <algorithm>

namespace wendlo {

AXError DesktopAccessibilityObservation::createObserver(ProcessIdentifier processIdentifier,
                                                        AXObserverCallback callback, AXObserver& observer) {
    if (processIdentifier == 0 || !callback) {
        return AXError::illegalArgument;
    }
    if (!isObservable()) {
        return AXError::apiDisabled;
    }
    observer = observers_.create(processIdentifier, callback);
    return AXError::success;
}

AXError DesktopAccessibilityObservation::addNotification(const AXObserver& observer,
                                                         const AXUIElement& element,
                                                         std::string_view notification, void* context) {
    if (!observers_.owns(observer)) {
        return AXError::invalidUIElementObserver;
    }
    if (processOf(element) != observer->processIdentifier()) {
        return AXError::illegalArgument;
    }
    if (std::find(supportedNotifications.begin(), supportedNotifications.end(), notification) ==
        supportedNotifications.end()) {
        return AXError::notificationUnsupported;
    }
    const auto reach = isApplicationElement(element) ? AccessibilityObserverRegistry::Reach::wholeApplication
                                                     : AccessibilityObserverRegistry::Reach::element;
    return observers_.subscribe(observer, element, notification, context, reach);
}

AXError DesktopAccessibilityObservation::removeNotification(const AXObserver& observer,
                                                            const AXUIElement& element,
                                                            std::string_view notification) {
    return observers_.unsubscribe(observer, element, notification);
}

void DesktopAccessibilityObservation::post(ProcessIdentifier processIdentifier, const AXUIElement& element,
                                           std::string_view notification) {
    observers_.post(processIdentifier, element, notification, *runLoop_);
}

} // namespace wendlo
