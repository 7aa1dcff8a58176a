#include "platform/x11/X11AccessibilityObservation.h"

#include "platform/x11/X11Accessibility.h"

#include <algorithm>
#include <array>
#include <deque>
#include <string>

namespace wendlo {

namespace {

constexpr std::array supportedNotifications{
    AccessibilityNotification::focusedWindowChanged, AccessibilityNotification::applicationActivated,
    AccessibilityNotification::windowCreated,        AccessibilityNotification::elementDestroyed,
    AccessibilityNotification::windowMiniaturized,   AccessibilityNotification::windowDeminiaturized};

} // namespace

class X11AccessibilityObservation::Observer final : public AccessibilityObserver {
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

    bool hasPending() const { return !pending_.empty(); }

private:
    // One per perform, re-signalling for the rest, so that the notifications of several observers keep
    // the order in which they were posted.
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
    auto created = Observer::make(processIdentifier, callback);
    std::erase_if(observers_, [](const auto& entry) { return entry.expired(); });
    observers_.push_back(created);
    observer = std::move(created);
    return AXError::success;
}

X11AccessibilityObservation::Observer*
X11AccessibilityObservation::ownObserver(const AXObserver& observer) const {
    for (const auto& entry : observers_) {
        if (auto live = entry.lock(); live && live.get() == observer.get()) {
            return live.get();
        }
    }
    return nullptr;
}

AXError X11AccessibilityObservation::addNotification(const AXObserver& observer, const AXUIElement& element,
                                                     std::string_view notification, void* context) {
    Observer* own = ownObserver(observer);
    if (!own) {
        return AXError::invalidUIElementObserver;
    }
    if (!element || element.processIdentifier() != own->processIdentifier()) {
        return AXError::illegalArgument;
    }
    if (std::find(supportedNotifications.begin(), supportedNotifications.end(), notification) ==
        supportedNotifications.end()) {
        return AXError::notificationUnsupported;
    }
    const bool repeated =
        std::any_of(own->registrations.begin(), own->registrations.end(), [&](const auto& entry) {
            return entry.element == element && entry.notification == notification;
        });
    if (repeated) {
        return AXError::notificationAlreadyRegistered;
    }
    own->registrations.push_back({element, std::string(notification), context});
    return AXError::success;
}

AXError X11AccessibilityObservation::removeNotification(const AXObserver& observer,
                                                        const AXUIElement& element,
                                                        std::string_view notification) {
    Observer* own = ownObserver(observer);
    if (!own) {
        return AXError::invalidUIElementObserver;
    }
    const auto removed = std::erase_if(own->registrations, [&](const auto& entry) {
        return entry.element == element && entry.notification == notification;
    });
    return removed > 0 ? AXError::success : AXError::notificationNotRegistered;
}

void X11AccessibilityObservation::handle(const X11SessionChange& change) {
    using Kind = X11SessionChange::Kind;
    const AXUIElement window = AXUIElement::make(change.processIdentifier, change.window);
    switch (change.kind) {
    case Kind::activeWindowChanged:
        if (change.processIdentifier == 0) {
            return;
        }
        if (change.previousProcessIdentifier != change.processIdentifier) {
            post(change.processIdentifier, AXUIElement::application(change.processIdentifier),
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
    case Kind::titleChanged:
    case Kind::stackingChanged:
        return;
    }
}

void X11AccessibilityObservation::post(ProcessIdentifier process, const AXUIElement& element,
                                       std::string_view notification) {
    for (const auto& entry : std::vector(observers_)) {
        auto observer = entry.lock();
        if (observer && observer->processIdentifier() == process &&
            observer->enqueue(element, notification)) {
            runLoop_->signal(observer->runLoopSource());
        }
    }
}

} // namespace wendlo
