#pragma once

#include "platform/DesktopAccessibilityObservation.h"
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
class WaylandAccessibilityObservation final : public DesktopAccessibilityObservation {
public:
    WaylandAccessibilityObservation(std::shared_ptr<WaylandSession> session,
                                    std::shared_ptr<RunLoop> runLoop);

private:
    std::optional<ProcessIdentifier> processOf(const AXUIElement& element) const override;
    bool isApplicationElement(const AXUIElement& element) const override;
    void handle(const WaylandSessionChange& change);

    std::shared_ptr<WaylandSession> session_;
    Subscription sessionSubscription_;
};

} // namespace wendlo
