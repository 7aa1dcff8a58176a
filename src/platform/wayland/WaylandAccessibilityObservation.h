#pragma once

#include "platform/AccessibilityObservation.h"
#include "platform/AccessibilityObserverRegistry.h"
#include "platform/wayland/WaylandSession.h"

#include <memory>

namespace wendlo {

// Accessibility observers over the session's model. The compositor's changes become the
// notifications an application's observers subscribed to: a window of the application activated
// gives "AXApplicationActivated" (when the application was not active before) and then
// "AXFocusedWindowChanged"; a toplevel announced or closed gives "AXWindowCreated" or
// "AXUIElementDestroyed"; minimised and restored give "AXWindowMiniaturized" and
// "AXWindowDeminiaturized". Each is queued on the observer and delivered one per perform of its
// run-loop source, signalled on `runLoop`; nothing arrives after the observer's last reference is gone.
class WaylandAccessibilityObservation final : public AccessibilityObservation {
public:
    WaylandAccessibilityObservation(std::shared_ptr<WaylandSession> session,
                                    std::shared_ptr<RunLoop> runLoop);

    AXError createObserver(ProcessIdentifier processIdentifier, AXObserverCallback callback,
                           AXObserver& observer) override;
    AXError addNotification(const AXObserver& observer, const AXUIElement& element,
                            std::string_view notification, void* context) override;
    AXError removeNotification(const AXObserver& observer, const AXUIElement& element,
                               std::string_view notification) override;

private:
    void handle(const WaylandSessionChange& change);
    void post(ProcessIdentifier application, const AXUIElement& element, std::string_view notification);

    std::shared_ptr<WaylandSession> session_;
    std::shared_ptr<RunLoop> runLoop_;
    AccessibilityObserverRegistry observers_;
    Subscription sessionSubscription_;
};

} // namespace wendlo
