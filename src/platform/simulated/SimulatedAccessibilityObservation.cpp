/*
 * Turns changes of the simulated desktop into Accessibility notifications. The constructor
 * subscribes to the desktop, and `post` translates each change into a notification name and an
 * element and passes both to the observer registry, which holds the observers and their
 * subscriptions. Clients first create an observer for a process, then add notifications to it;
 * trust, the element and the application's willingness are checked when a notification is added,
 * and trust again when a change is posted.
 */
#include "platform/simulated/SimulatedAccessibilityObservation.h"

#include "platform/simulated/SimulatedAccessibility.h"

#include <string>

namespace wendlo {

namespace {

std::string_view notificationName(DesktopChange::Kind kind) {
    switch (kind) {
    case DesktopChange::Kind::focusedWindowChanged:
        return AccessibilityNotification::focusedWindowChanged;
    case DesktopChange::Kind::applicationActivated:
        return AccessibilityNotification::applicationActivated;
    case DesktopChange::Kind::windowCreated:
        return AccessibilityNotification::windowCreated;
    case DesktopChange::Kind::windowDestroyed:
        return AccessibilityNotification::elementDestroyed;
    case DesktopChange::Kind::windowMinimized:
        return AccessibilityNotification::windowMiniaturized;
    case DesktopChange::Kind::windowDeminimized:
        return AccessibilityNotification::windowDeminiaturized;
    // Launches and terminations have no notification here; the empty name tells `post` to drop
    // them.
    case DesktopChange::Kind::applicationLaunched:
    case DesktopChange::Kind::applicationTerminated:
        break;
    }
    return {};
}

} // namespace

SimulatedAccessibilityObservation::SimulatedAccessibilityObservation(
    std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {
    // The callback uses this object, so the subscription must not outlive it.
    // `desktopSubscription_` is declared last and is therefore destroyed first, before the
    // registry and the desktop reference that `post` relies on.
    desktopSubscription_ = desktop_->observeChanges([this](const DesktopChange& change) { post(change); });
}

SimulatedAccessibilityObservation::~SimulatedAccessibilityObservation() = default;

// Trust is not required to create an observer; its absence shows only when a notification is
// added. `observer` is assigned only on success, so a failed call leaves the caller's value alone.
AXError SimulatedAccessibilityObservation::createObserver(ProcessIdentifier processIdentifier,
                                                          AXObserverCallback callback, AXObserver& observer) {
    if (processIdentifier <= 0 || !callback) {
        return AXError::illegalArgument;
    }
    const SimulatedApplication* application = desktop_->application(processIdentifier);
    if (!application) {
        return AXError::failure;
    }
    if (!application->acceptsAccessibilityObservers) {
        return AXError::cannotComplete;
    }
    observer = observers_.create(processIdentifier, callback);
    return AXError::success;
}

// Checks what can fail before the registry is touched. The order matters to callers: missing trust
// hides a wrong element, and a mismatched process is reported before the application is even
// looked up.
AXError SimulatedAccessibilityObservation::admitSubscription(const AccessibilityObserver& observer,
                                                             const AXUIElement& element) const {
    if (!desktop_->isAccessibilityTrusted()) {
        return AXError::apiDisabled;
    }
    const std::optional<SimulatedElementKey> key = SimulatedAccessibility::keyOf(element);
    // An observer serves one process, so an observer made for process 200 refuses an element of
    // process 300.
    if (!key || key->processIdentifier != observer.processIdentifier()) {
        return AXError::illegalArgument;
    }
    const SimulatedApplication* application = desktop_->application(key->processIdentifier);
    // The application ran when the observer was created but may have quit since.
    if (!application) {
        return AXError::invalidUIElement;
    }
    if (!application->respondsToAccessibility) {
        // The element's own timeout applies when above 0, otherwise the default: 2 moves the clock
        // by 2 seconds, 0 by 6.
        const double timeout = element.messagingTimeout() > 0
                                   ? element.messagingTimeout()
                                   : SimulatedAccessibility::systemDefaultMessagingTimeout;
        desktop_->runLoop().advanceClockWithoutRunning(timeout);
        return AXError::cannotComplete;
    }
    // The application element has no window behind it, so only other element numbers are looked
    // up.
    if (key->elementNumber != SimulatedAccessibility::applicationElementNumber &&
        !desktop_->windowWithElement(key->processIdentifier, key->elementNumber)) {
        return AXError::invalidUIElement;
    }
    return AXError::success;
}

AXError SimulatedAccessibilityObservation::addNotification(const AXObserver& observer,
                                                           const AXUIElement& element,
                                                           std::string_view notification, void* context) {
    if (!observer || !element || notification.empty()) {
        return AXError::illegalArgument;
    }
    // Ownership is tested before admission, so an observer from elsewhere fails without waiting
    // out a timeout.
    if (!observers_.owns(observer)) {
        return AXError::invalidUIElementObserver;
    }
    if (const AXError admitted = admitSubscription(*observer, element); admitted != AXError::success) {
        return admitted;
    }
    // Both lookups are dereferenced without a test, which holds only because `admitSubscription`
    // has just succeeded for the same element. Keep them after that check.
    const SimulatedElementKey key = *SimulatedAccessibility::keyOf(element);
    const SimulatedApplication* application = desktop_->application(key.processIdentifier);
    if (application->refusedAccessibilityNotifications.contains(std::string(notification))) {
        return AXError::notificationUnsupported;
    }
    // A subscription on the application element hears of the notification for any element of the
    // process, one on a window element only for that window.
    const auto reach = key.elementNumber == SimulatedAccessibility::applicationElementNumber
                           ? AccessibilityObserverRegistry::Reach::wholeApplication
                           : AccessibilityObserverRegistry::Reach::element;
    return observers_.subscribe(observer, element, notification, context, reach);
}

AXError SimulatedAccessibilityObservation::removeNotification(const AXObserver& observer,
                                                              const AXUIElement& element,
                                                              std::string_view notification) {
    if (!observer || !element || notification.empty()) {
        return AXError::illegalArgument;
    }
    // Neither trust nor the application is checked, so the registry alone decides, and a
    // subscription can be taken back after the application quit or trust was lost.
    return observers_.unsubscribe(observer, element, notification);
}

void SimulatedAccessibilityObservation::post(const DesktopChange& change) {
    const std::string_view name = notificationName(change.kind);
    // Trust is judged when the change happens. A change made without trust is dropped and not
    // queued for later.
    if (name.empty() || !desktop_->isAccessibilityTrusted()) {
        return;
    }
    // A window that only the window server knows has no element to post about.
    if (const SimulatedWindow* window =
            change.windowIdentifier ? desktop_->window(*change.windowIdentifier) : nullptr;
        window && !window->isAccessible) {
        return;
    }
    // The element is built from the numbers in the change and not from the window, because a
    // closed window has already left the desktop when its change is reported.
    const AXUIElement element =
        change.kind == DesktopChange::Kind::applicationActivated
            ? SimulatedAccessibility::applicationElement(change.processIdentifier)
            : SimulatedAccessibility::windowElement(change.processIdentifier, change.elementNumber);
    // Posting only hands the notification to the registry along with the run loop; subscribers'
    // callbacks run from there.
    observers_.post(change.processIdentifier, element, name, desktop_->runLoop());
}

std::size_t SimulatedAccessibilityObservation::liveObserverCount() const {
    return observers_.liveObserverCount();
}

std::size_t SimulatedAccessibilityObservation::subscriptionCount(ProcessIdentifier processIdentifier) const {
    return observers_.subscriptionCount(processIdentifier);
}

} // namespace wendlo
