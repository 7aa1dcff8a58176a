#pragma once

#include "platform/AccessibilityObservation.h"
#include "platform/AccessibilityObserverRegistry.h"
#include "platform/RunLoop.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace wendlo {

// The observers of a real desktop's Accessibility adapter (X11, Wayland), whose own model of the
// windows posts the notifications (`post`, from the subclass): the six notifications such a model can
// tell (focus moved within or to an application, a window created or destroyed, minimised or restored)
// may be subscribed, on an element of the observer's application. Each is queued on the observer and
// delivered one per perform of its run-loop source, signalled on `runLoop`; nothing arrives after the
// observer's last reference is gone.
class DesktopAccessibilityObservation : public AccessibilityObservation {
public:
    static constexpr std::array supportedNotifications{
        AccessibilityNotification::focusedWindowChanged, AccessibilityNotification::applicationActivated,
        AccessibilityNotification::windowCreated,        AccessibilityNotification::elementDestroyed,
        AccessibilityNotification::windowMiniaturized,   AccessibilityNotification::windowDeminiaturized};

    AXError createObserver(ProcessIdentifier processIdentifier, AXObserverCallback callback,
                           AXObserver& observer) final;
    AXError addNotification(const AXObserver& observer, const AXUIElement& element,
                            std::string_view notification, void* context) final;
    AXError removeNotification(const AXObserver& observer, const AXUIElement& element,
                               std::string_view notification) final;

protected:
    explicit DesktopAccessibilityObservation(std::shared_ptr<RunLoop> runLoop)
        : runLoop_(std::move(runLoop)) {}
    // Whether the desktop can be observed now; without it, making an observer answers "API disabled".
    virtual bool isObservable() const { return true; }
    // The process (application) an element of the desktop's adapter names; nothing for a foreign one.
    virtual std::optional<ProcessIdentifier> processOf(const AXUIElement& element) const = 0;
    // Whether the element is an application's own, whose subscriptions reach all of its windows.
    virtual bool isApplicationElement(const AXUIElement& element) const = 0;
    void post(ProcessIdentifier processIdentifier, const AXUIElement& element, std::string_view notification);

private:
    std::shared_ptr<RunLoop> runLoop_;
    AccessibilityObserverRegistry observers_;
};

} // namespace wendlo
