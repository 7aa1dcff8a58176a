/*
 * Routes posted notifications to the callbacks subscribed to them, in two stages. Posting copies
 * each match into a queue inside the observer and signals that observer's run-loop source; the
 * callback runs later, when the run loop performs the source. The registry's list is weak, so
 * lookups have to skip observers whose users have let go. A subscription needs an observer created
 * by the same registry, and nothing reaches a callback until the observer's source is on a running
 * loop.
 */
#include "platform/AccessibilityObserverRegistry.h"

#include <algorithm>
#include <deque>
#include <string>

namespace wendlo {

class AccessibilityObserverRegistry::Observer final : public AccessibilityObserver {
public:
    struct Registration {
        AXUIElement element;
        std::string notification;
        void* context = nullptr;
        Reach reach = Reach::element;
    };

    Observer(ProcessIdentifier processIdentifier, AXObserverCallback callback)
        : processIdentifier_(processIdentifier), callback_(callback) {}

    static std::shared_ptr<Observer> make(ProcessIdentifier processIdentifier, AXObserverCallback callback) {
        auto observer = std::make_shared<Observer>(processIdentifier, callback);
        // The observer owns its source and the source owns this closure, so a strong capture would
        // form a cycle and neither would be freed. The lock also keeps the observer alive through
        // the callback, even if the callback drops the last outside reference.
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
            // A window's registration needs an equal element, compared by key, not by reference.
            // One with `wholeApplication` reach accepts whatever element was posted, so its
            // callback is told the posted element and not the one it subscribed with.
            const bool covers =
                registration.reach == Reach::wholeApplication || registration.element == element;
            if (covers && registration.notification == notification) {
                // The name is copied because the entry waits for a later perform, when the
                // caller's view may no longer be valid.
                pending_.push_back(
                    {element, std::string(notification), registration.context, registration.reach});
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
        // Taken off the queue before the call, so a callback that posts again or runs the loop
        // finds the queue consistent and cannot receive this entry twice.
        const Registration next = std::move(pending_.front());
        pending_.pop_front();
        callback_(*this, next.element, next.notification, next.context);
    }

    ProcessIdentifier processIdentifier_;
    AXObserverCallback callback_;
    std::shared_ptr<RunLoopSource> source_;
    std::deque<Registration> pending_;
};

AccessibilityObserverRegistry::AccessibilityObserverRegistry() = default;
AccessibilityObserverRegistry::~AccessibilityObserverRegistry() = default;

AXObserver AccessibilityObserverRegistry::create(ProcessIdentifier processIdentifier,
                                                 AXObserverCallback callback) {
    auto created = Observer::make(processIdentifier, callback);
    // Expired entries are dropped only here, which bounds the list's growth; between creations the
    // other methods have to tolerate them.
    std::erase_if(observers_, [](const auto& entry) { return entry.expired(); });
    observers_.push_back(created);
    return created;
}

AccessibilityObserverRegistry::Observer*
AccessibilityObserverRegistry::own(const AXObserver& observer) const {
    if (!observer) {
        return nullptr;
    }
    for (const auto& entry : observers_) {
        // Matching by address yields the derived type without casting the caller's pointer. The
        // raw result stays valid after `live` goes, because the caller's `observer` still holds a
        // reference.
        if (auto live = entry.lock(); live && live.get() == observer.get()) {
            return live.get();
        }
    }
    return nullptr;
}

bool AccessibilityObserverRegistry::owns(const AXObserver& observer) const {
    return own(observer) != nullptr;
}

AXError AccessibilityObserverRegistry::subscribe(const AXObserver& observer, const AXUIElement& element,
                                                 std::string_view notification, void* context, Reach reach) {
    Observer* observed = own(observer);
    if (!observed) {
        return AXError::invalidUIElementObserver;
    }
    // Context and reach are not part of a subscription's identity: repeating an element and name
    // with another context is refused, and the first context stays.
    const bool alreadyRegistered = std::any_of(
        observed->registrations.begin(), observed->registrations.end(), [&](const auto& registration) {
            return registration.element == element && registration.notification == notification;
        });
    if (alreadyRegistered) {
        return AXError::notificationAlreadyRegistered;
    }
    observed->registrations.push_back({element, std::string(notification), context, reach});
    return AXError::success;
}

AXError AccessibilityObserverRegistry::unsubscribe(const AXObserver& observer, const AXUIElement& element,
                                                   std::string_view notification) {
    Observer* observed = own(observer);
    if (!observed) {
        return AXError::invalidUIElementObserver;
    }
    // Removes at most one entry, since `subscribe` admits no duplicates.
    const auto removed = std::erase_if(observed->registrations, [&](const auto& registration) {
        return registration.element == element && registration.notification == notification;
    });
    return removed > 0 ? AXError::success : AXError::notificationNotRegistered;
}

std::vector<std::shared_ptr<AccessibilityObserverRegistry::Observer>>
AccessibilityObserverRegistry::liveObserversOf(ProcessIdentifier processIdentifier) const {
    // Strong references keep the observers alive while the caller loops, in order of creation.
    std::vector<std::shared_ptr<Observer>> live;
    for (const auto& entry : observers_) {
        if (auto observer = entry.lock(); observer && observer->processIdentifier() == processIdentifier) {
            live.push_back(std::move(observer));
        }
    }
    return live;
}

void AccessibilityObserverRegistry::post(ProcessIdentifier processIdentifier, const AXUIElement& element,
                                         std::string_view notification, RunLoop& runLoop) {
    for (const auto& observer : liveObserversOf(processIdentifier)) {
        // An observer with no matching registration is not signalled.
        if (observer->enqueue(element, notification)) {
            runLoop.signal(observer->runLoopSource());
        }
    }
}

std::size_t AccessibilityObserverRegistry::liveObserverCount() const {
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [](const auto& entry) { return !entry.expired(); }));
}

std::size_t AccessibilityObserverRegistry::subscriptionCount(ProcessIdentifier processIdentifier) const {
    std::size_t count = 0;
    for (const auto& observer : liveObserversOf(processIdentifier)) {
        // Two observers of one process with 2 and 1 registrations give 3; queued notifications do
        // not count.
        count += observer->registrations.size();
    }
    return count;
}

} // namespace wendlo
