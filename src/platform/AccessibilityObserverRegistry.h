#pragma once

#include "platform/AccessibilityObservation.h"

#include <memory>
#include <string_view>
#include <vector>

namespace wendlo {

// The observer bookkeeping every `AccessibilityObservation` shares, whatever posts its notifications.
//
// It creates the observers and holds them weakly, so an observer lives exactly as long as its users keep
// a reference, and nothing is delivered after the last one is gone. Each observer keeps its
// subscriptions (element, notification, context, reach). `post` queues a notification on every live
// observer of the process subscribed to it on that element or on the application element, and signals
// the observer's run-loop source; each perform of the source delivers one queued notification, so the
// notifications of several observers keep the order in which they were posted. The checks of what may
// be subscribed (trust, the element's process, supported names) stay with the observation.
class AccessibilityObserverRegistry {
public:
    AccessibilityObserverRegistry();
    ~AccessibilityObserverRegistry();
    AccessibilityObserverRegistry(const AccessibilityObserverRegistry&) = delete;
    AccessibilityObserverRegistry& operator=(const AccessibilityObserverRegistry&) = delete;

    AXObserver create(ProcessIdentifier processIdentifier, AXObserverCallback callback);
    // Whether `observer` was created here and is still alive.
    bool owns(const AXObserver& observer) const;

    // What a subscription hears: what is posted about its element alone, or, on the application's own
    // element, what is posted about any element of the process. Elements are the observation's own,
    // so it is the one to say which they are.
    enum class Reach { element, wholeApplication };

    // `invalidUIElementObserver` for an observer not owned here; `notificationAlreadyRegistered` for a
    // repeated subscription (same element and notification).
    AXError subscribe(const AXObserver& observer, const AXUIElement& element, std::string_view notification,
                      void* context, Reach reach);
    // `invalidUIElementObserver` for an observer not owned here; `notificationNotRegistered` when there
    // was no such subscription.
    AXError unsubscribe(const AXObserver& observer, const AXUIElement& element,
                        std::string_view notification);

    // `element` belongs to `processIdentifier`; the sources that queued something are signalled on
    // `runLoop`.
    void post(ProcessIdentifier processIdentifier, const AXUIElement& element, std::string_view notification,
              RunLoop& runLoop);

    std::size_t liveObserverCount() const;
    std::size_t subscriptionCount(ProcessIdentifier processIdentifier) const;

private:
    class Observer;

    Observer* own(const AXObserver& observer) const;
    std::vector<std::shared_ptr<Observer>> liveObserversOf(ProcessIdentifier processIdentifier) const;

    std::vector<std::weak_ptr<Observer>> observers_;
};

} // namespace wendlo
