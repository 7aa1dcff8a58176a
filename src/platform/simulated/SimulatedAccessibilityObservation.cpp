#include "platform/simulated/SimulatedAccessibilityObservation.h"

#include "platform/simulated/SimulatedAccessibility.h"

#include <algorithm>
#include <deque>
#include <string>

namespace wendlo {

class SimulatedAccessibilityObservation::Observer final : public AccessibilityObserver {
public:
    struct Registration {
        AXUIElement element;
        std::string notification;
        void* context = nullptr;
    };

    Observer(ProcessIdentifier processIdentifier, AXObserverCallback callback)
        : processIdentifier_(processIdentifier), callback_(callback) {}

    static std::shared_ptr<Observer> make(ProcessIdentifier processIdentifier, AXObserverCallback callback) {
        auto observer = std::make_shared<Observer>(processIdentifier, callback);
        observer->source_ =
            std::make_shared<RunLoopSource>([weakObserver = std::weak_ptr<Observer>(observer)] {
                if (auto strongObserver = weakObserver.lock()) {
                    strongObserver->deliverNext();
                }
            });
        return observer;
    }

    ProcessIdentifier processIdentifier() const override { return processIdentifier_; }
    std::shared_ptr<RunLoopSource> runLoopSource() const override { return source_; }

    std::vector<Registration> registrations;

    // Queues one callback per matching registration; answers whether anything was queued.
    bool enqueue(const AXUIElement& element, std::string_view notification) {
        bool queued = false;
        for (const Registration& registration : registrations) {
            const bool covers = registration.element.isApplication() || registration.element == element;
            if (covers && registration.notification == notification) {
                pending_.push_back({element, std::string(notification), registration.context});
                queued = true;
            }
        }
        return queued;
    }

private:
    // One notification per perform, so that notifications of several observers keep the order in
    // which they were posted.
    void deliverNext() {
        if (pending_.empty()) {
            return;
        }
        const Registration next = std::move(pending_.front());
        pending_.pop_front();
        callback_(*this, next.element, next.notification, next.context);
    }

    ProcessIdentifier processIdentifier_;
    AXObserverCallback callback_;
    std::shared_ptr<RunLoopSource> source_;
    std::deque<Registration> pending_;
};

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
    desktopSubscription_ = desktop_->observeChanges([this](const DesktopChange& change) { post(change); });
}

SimulatedAccessibilityObservation::~SimulatedAccessibilityObservation() = default;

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
    auto created = Observer::make(processIdentifier, callback);
    std::erase_if(observers_, [](const auto& entry) { return entry.expired(); });
    observers_.push_back(created);
    observer = std::move(created);
    return AXError::success;
}

SimulatedAccessibilityObservation::Observer*
SimulatedAccessibilityObservation::ownObserver(const AXObserver& observer) const {
    auto* own = dynamic_cast<Observer*>(observer.get());
    if (!own) {
        return nullptr;
    }
    const bool known = std::any_of(observers_.begin(), observers_.end(),
                                   [&](const auto& entry) { return entry.lock().get() == own; });
    return known ? own : nullptr;
}

AXError SimulatedAccessibilityObservation::admitSubscription(const Observer& observer,
                                                             const AXUIElement& element) const {
    if (!desktop_->isAccessibilityTrusted()) {
        return AXError::apiDisabled;
    }
    if (element.processIdentifier() != observer.processIdentifier()) {
        return AXError::illegalArgument;
    }
    const SimulatedApplication* application = desktop_->application(element.processIdentifier());
    if (!application) {
        return AXError::invalidUIElement;
    }
    if (!application->respondsToAccessibility) {
        const double timeout = element.messagingTimeout() > 0
                                   ? element.messagingTimeout()
                                   : SimulatedAccessibility::systemDefaultMessagingTimeout;
        desktop_->runLoop().advanceClockWithoutRunning(timeout);
        return AXError::cannotComplete;
    }
    if (!element.isApplication() &&
        !desktop_->windowWithElement(element.processIdentifier(), element.elementNumber())) {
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
    Observer* own = ownObserver(observer);
    if (!own) {
        return AXError::invalidUIElementObserver;
    }
    if (const AXError admitted = admitSubscription(*own, element); admitted != AXError::success) {
        return admitted;
    }
    const SimulatedApplication* application = desktop_->application(element.processIdentifier());
    if (application->refusedAccessibilityNotifications.contains(std::string(notification))) {
        return AXError::notificationUnsupported;
    }
    const bool alreadyRegistered =
        std::any_of(own->registrations.begin(), own->registrations.end(), [&](const auto& registration) {
            return registration.element == element && registration.notification == notification;
        });
    if (alreadyRegistered) {
        return AXError::notificationAlreadyRegistered;
    }
    own->registrations.push_back({element, std::string(notification), context});
    return AXError::success;
}

AXError SimulatedAccessibilityObservation::removeNotification(const AXObserver& observer,
                                                              const AXUIElement& element,
                                                              std::string_view notification) {
    if (!observer || !element || notification.empty()) {
        return AXError::illegalArgument;
    }
    Observer* own = ownObserver(observer);
    if (!own) {
        return AXError::invalidUIElementObserver;
    }
    const auto removed = std::erase_if(own->registrations, [&](const auto& registration) {
        return registration.element == element && registration.notification == notification;
    });
    return removed > 0 ? AXError::success : AXError::notificationNotRegistered;
}

std::vector<std::shared_ptr<SimulatedAccessibilityObservation::Observer>>
SimulatedAccessibilityObservation::liveObserversOf(ProcessIdentifier processIdentifier) const {
    std::vector<std::shared_ptr<Observer>> live;
    for (const auto& entry : observers_) {
        if (auto observer = entry.lock(); observer && observer->processIdentifier() == processIdentifier) {
            live.push_back(std::move(observer));
        }
    }
    return live;
}

void SimulatedAccessibilityObservation::post(const DesktopChange& change) {
    const std::string_view name = notificationName(change.kind);
    if (name.empty() || !desktop_->isAccessibilityTrusted()) {
        return;
    }
    // A window that only the window server knows has no element to post about.
    if (const SimulatedWindow* window =
            change.windowIdentifier ? desktop_->window(*change.windowIdentifier) : nullptr;
        window && !window->isAccessible) {
        return;
    }
    const AXUIElement element = change.kind == DesktopChange::Kind::applicationActivated
                                    ? AXUIElement::application(change.processIdentifier)
                                    : AXUIElement::make(change.processIdentifier, change.elementNumber);
    for (const auto& observer : liveObserversOf(change.processIdentifier)) {
        if (observer->enqueue(element, name)) {
            desktop_->runLoop().signal(observer->runLoopSource());
        }
    }
}

std::size_t SimulatedAccessibilityObservation::liveObserverCount() const {
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [](const auto& entry) { return !entry.expired(); }));
}

std::size_t SimulatedAccessibilityObservation::subscriptionCount(ProcessIdentifier processIdentifier) const {
    std::size_t count = 0;
    for (const auto& observer : liveObserversOf(processIdentifier)) {
        count += observer->registrations.size();
    }
    return count;
}

} // namespace wendlo
