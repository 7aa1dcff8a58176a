#include "platform/x11/X11AccessibilityObservation.h"

#include "platform/x11/X11Accessibility.h"

#include <algorithm>
#include <array>

namespace wendlo {

namespace {

constexpr std::array supportedNotifications{
    AccessibilityNotification::focusedWindowChanged, AccessibilityNotification::applicationActivated,
    AccessibilityNotification::windowCreated,        AccessibilityNotification::elementDestroyed,
    AccessibilityNotification::windowMiniaturized,   AccessibilityNotification::windowDeminiaturized};

} // namespace

X11AccessibilityObservation::X11AccessibilityObservation(std::shared_ptr<X11Session> session,
                                                         std::shared_ptr<RunLoop> runLoop)
    : session_(std::move(session)), runLoop_(std::move(runLoop)) {
    sessionSubscription_ =
        session_->observeChanges([this](const X11SessionChange& change) { handle(change); });
}

X11AccessibilityObservation::~X11AccessibilityObservation() = default;

AXError X11AccessibilityObservation::createObserver(ProcessIdentifier processIdentifier,
                                                    AXObserverCallback callback, AXObserver& observer) {
    if (processIdentifier == 0 || !callback) {
        return AXError::illegalArgument;
    }
    if (!session_->hasWindowManager()) {
        return AXError::apiDisabled;
    }
    observer = observers_.create(processIdentifier, callback);
    return AXError::success;
}

AXError X11AccessibilityObservation::addNotification(const AXObserver& observer, const AXUIElement& element,
                                                     std::string_view notification, void* context) {
    if (!observers_.owns(observer)) {
        return AXError::invalidUIElementObserver;
    }
    if (X11Accessibility::processOf(element) != observer->processIdentifier()) {
        return AXError::illegalArgument;
    }
    if (std::find(supportedNotifications.begin(), supportedNotifications.end(), notification) ==
        supportedNotifications.end()) {
        return AXError::notificationUnsupported;
    }
    const auto reach = element.key<X11ApplicationElementKey>()
                           ? AccessibilityObserverRegistry::Reach::wholeApplication
                           : AccessibilityObserverRegistry::Reach::element;
    return observers_.subscribe(observer, element, notification, context, reach);
}

AXError X11AccessibilityObservation::removeNotification(const AXObserver& observer,
                                                        const AXUIElement& element,
                                                        std::string_view notification) {
    return observers_.unsubscribe(observer, element, notification);
}

void X11AccessibilityObservation::handle(const X11SessionChange& change) {
    using Kind = X11SessionChange::Kind;
    const AXUIElement window = X11Accessibility::windowElement(change.window, change.processIdentifier);
    switch (change.kind) {
    case Kind::activeWindowChanged:
        if (change.processIdentifier == 0) {
            return;
        }
        if (change.previousProcessIdentifier != change.processIdentifier) {
            post(change.processIdentifier, X11Accessibility::applicationElement(change.processIdentifier),
                 AccessibilityNotification::applicationActivated);
        }
        post(change.processIdentifier, window, AccessibilityNotification::focusedWindowChanged);
        return;
    case Kind::clientAdded:
        post(change.processIdentifier, window, AccessibilityNotification::windowCreated);
        return;
    case Kind::clientRemoved:
        post(change.processIdentifier, window, AccessibilityNotification::elementDestroyed);
        return;
    case Kind::minimizedChanged: {
        const X11Client* client = session_->client(change.window);
        if (client) {
            post(change.processIdentifier, window,
                 client->isMinimized() ? AccessibilityNotification::windowMiniaturized
                                       : AccessibilityNotification::windowDeminiaturized);
        }
        return;
    }
    case Kind::clientWithdrawn: // no longer listed, not closed: as a window ordered out
    case Kind::titleChanged:
    case Kind::stackingChanged:
        return;
    }
}

void X11AccessibilityObservation::post(ProcessIdentifier process, const AXUIElement& element,
                                       std::string_view notification) {
    observers_.post(process, element, notification, *runLoop_);
}

} // namespace wendlo
