#pragma once

#include "platform/Accessibility.h"
#include "platform/RunLoop.h"

#include <memory>
#include <string_view>

namespace wendlo {

// Notification names an Accessibility observer can subscribe to.
namespace AccessibilityNotification {
inline constexpr std::string_view focusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr std::string_view applicationActivated = "AXApplicationActivated";
inline constexpr std::string_view windowCreated = "AXWindowCreated";
inline constexpr std::string_view elementDestroyed = "AXUIElementDestroyed";
inline constexpr std::string_view windowMiniaturized = "AXWindowMiniaturized";
inline constexpr std::string_view windowDeminiaturized = "AXWindowDeminiaturized";
} // namespace AccessibilityNotification

// An Accessibility observer of one process (the stand-in for AXObserverRef). It delivers its
// notifications only through its run-loop source, so nothing arrives until that source is on a run
// loop that runs in one of the source's modes. Releasing the last reference ends every subscription.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;
    virtual ProcessIdentifier processIdentifier() const = 0;
    // AXObserverGetRunLoopSource: the same source for the observer's whole life.
    virtual std::shared_ptr<RunLoopSource> runLoopSource() const = 0;
};

using AXObserver = std::shared_ptr<AccessibilityObserver>;

// Called on the run loop the observer's source was added to, once per notification. `element` is the
// element the notification is about (a window, or the application itself); `context` is the pointer
// given when the notification was added, neither retained nor checked by the platform.
using AXObserverCallback = void (*)(AccessibilityObserver& observer, const AXUIElement& element,
                                    std::string_view notification, void* context);

// The observer half of the Accessibility API (AXObserverCreate, AXObserverAddNotification,
// AXObserverRemoveNotification).
class AccessibilityObservation {
public:
    virtual ~AccessibilityObservation() = default;

    // AXObserverCreate: on success `observer` holds a new observer of the process.
    virtual AXError createObserver(ProcessIdentifier processIdentifier, AXObserverCallback callback,
                                   AXObserver& observer) = 0;
    // AXObserverAddNotification: subscribes the observer to `notification` on `element` and its
    // descendants. Fails with `notificationAlreadyRegistered` for a repeated subscription,
    // `notificationUnsupported` when the application does not post it, `cannotComplete` when the
    // application does not answer within the element's messaging timeout, `apiDisabled` without trust.
    virtual AXError addNotification(const AXObserver& observer, const AXUIElement& element,
                                    std::string_view notification, void* context) = 0;
    // AXObserverRemoveNotification: `notificationNotRegistered` when there was no such subscription.
    virtual AXError removeNotification(const AXObserver& observer, const AXUIElement& element,
                                       std::string_view notification) = 0;
};

} // namespace wendlo
