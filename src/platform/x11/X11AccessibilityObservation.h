#pragma once

#include "platform/DesktopAccessibilityObservation.h"
#include "platform/x11/X11Session.h"

#include <memory>

namespace wendlo {

// Accessibility observers over the session's model. The window manager's changes become the
// notifications a process's observers subscribed to: the active window moving to a window of the
// process gives "AXApplicationActivated" (when the process was not active before) and then
// "AXFocusedWindowChanged"; a client appearing or leaving the client list gives "AXWindowCreated" or
// "AXUIElementDestroyed"; a window going iconic or hidden and back gives "AXWindowMiniaturized" and
// "AXWindowDeminiaturized". Each is queued on the observer and delivered one per perform of its
// run-loop source, signalled on `runLoop`; nothing arrives after the observer's last reference is gone.
class X11AccessibilityObservation final : public DesktopAccessibilityObservation {
public:
    X11AccessibilityObservation(std::shared_ptr<X11Session> session, std::shared_ptr<RunLoop> runLoop);
    ~X11AccessibilityObservation() override;

private:
    // Only an EWMH window manager tells what the observers hear.
    bool isObservable() const override { return session_->hasWindowManager(); }
    std::optional<ProcessIdentifier> processOf(const AXUIElement& element) const override;
    bool isApplicationElement(const AXUIElement& element) const override;
    void handle(const X11SessionChange& change);

    std::shared_ptr<X11Session> session_;
    Subscription sessionSubscription_;
};

} // namespace wendlo
