/*
 * Translates session changes into accessibility notifications and passes them to the base class's
 * post, with the application and the element concerned. Window elements are made from the
 * identifiers in the change, without a lookup, so a closed window can be reported without its
 * toplevel.
 */
#include "platform/wayland/WaylandAccessibilityObservation.h"

#include "platform/wayland/WaylandAccessibility.h"

namespace wendlo {

WaylandAccessibilityObservation::WaylandAccessibilityObservation(std::shared_ptr<WaylandSession> session,
                                                                 std::shared_ptr<RunLoop> runLoop)
    : DesktopAccessibilityObservation(std::move(runLoop)), session_(std::move(session)) {
    // The callback reads session_; the subscription is declared after it and so destroyed before
    // it.
    sessionSubscription_ =
        session_->observeChanges([this](const WaylandSessionChange& change) { handle(change); });
}

void WaylandAccessibilityObservation::handle(const WaylandSessionChange& change) {
    using Kind = WaylandSessionChange::Kind;
    const AXUIElement window = WaylandAccessibility::windowElement(change.window, change.application);
    switch (change.kind) {
    case Kind::activeWindowChanged:
        // Going from one window of application 3 to another posts the focus change alone; going
        // from application 3 to 4 posts the activation of 4 first.
        if (change.previousApplication != change.application) {
            post(change.application, WaylandAccessibility::applicationElement(change.application),
                 AccessibilityNotification::applicationActivated);
        }
        post(change.application, window, AccessibilityNotification::focusedWindowChanged);
        return;
    case Kind::toplevelAdded:
        post(change.application, window, AccessibilityNotification::windowCreated);
        return;
    case Kind::toplevelClosed:
        post(change.application, window, AccessibilityNotification::elementDestroyed);
        return;
    case Kind::minimizedChanged:
        // The direction is read from the toplevel's present state, so nothing is posted if the
        // toplevel is gone.
        if (const WaylandToplevel* toplevel = session_->toplevel(change.window)) {
            post(change.application, window,
                 toplevel->minimized ? AccessibilityNotification::windowMiniaturized
                                     : AccessibilityNotification::windowDeminiaturized);
        }
        return;
    case Kind::titleChanged:
        return;
    }
}

std::optional<ProcessIdentifier>
WaylandAccessibilityObservation::processOf(const AXUIElement& element) const {
    return WaylandAccessibility::applicationOf(element);
}

bool WaylandAccessibilityObservation::isApplicationElement(const AXUIElement& element) const {
    return element.key<WaylandApplicationElementKey>().has_value();
}

} // namespace wendlo
