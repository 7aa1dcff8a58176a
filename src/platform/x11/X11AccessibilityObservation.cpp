/*
 * Turns session changes into accessibility notifications, each posted for the process the change
 * names. One subscription made in the constructor feeds handle, which builds the element and picks
 * the notification for the change's kind. Kinds with no counterpart among the notifications end
 * there without a post.
 */
#include "platform/x11/X11AccessibilityObservation.h"

#include "platform/x11/X11Accessibility.h"

namespace wendlo {

X11AccessibilityObservation::X11AccessibilityObservation(std::shared_ptr<X11Session> session,
                                                         std::shared_ptr<RunLoop> runLoop)
    : DesktopAccessibilityObservation(std::move(runLoop)), session_(std::move(session)) {
    // The callback holds a bare this. sessionSubscription_ is declared last, so it is destroyed
    // before the other members.
    sessionSubscription_ =
        session_->observeChanges([this](const X11SessionChange& change) { handle(change); });
}

X11AccessibilityObservation::~X11AccessibilityObservation() = default;

void X11AccessibilityObservation::handle(const X11SessionChange& change) {
    using Kind = X11SessionChange::Kind;
    // Built from the ids in the change and not from a client, because a removed window has no
    // client left to look up.
    const AXUIElement window = X11Accessibility::windowElement(change.window, change.processIdentifier);
    switch (change.kind) {
    case Kind::activeWindowChanged:
        // Process 0 means that the active window is none or not a listed client, so there is no
        // process to notify.
        if (change.processIdentifier == 0) {
            return;
        }
        // Going from process 100 to none and back to 100 activates the application again, since
        // the previous process is 0 at the second change.
        if (change.previousProcessIdentifier != change.processIdentifier) {
            post(change.processIdentifier, X11Accessibility::applicationElement(change.processIdentifier),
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
        // The change tells only that the state flipped; the direction is read from the client as
        // it is now, and a client already gone posts nothing.
        const X11Client* client = session_->client(change.window);
        if (client) {
            post(change.processIdentifier, window,
                 client->isMinimized() ? AccessibilityNotification::windowMiniaturized
                                       : AccessibilityNotification::windowDeminiaturized);
        }
        return;
    }
    case Kind::clientWithdrawn: // no longer listed, not closed: as a window ordered out
    case Kind::titleChanged:
    case Kind::stackingChanged:
        return;
    }
}

std::optional<ProcessIdentifier> X11AccessibilityObservation::processOf(const AXUIElement& element) const {
    return X11Accessibility::processOf(element);
}

bool X11AccessibilityObservation::isApplicationElement(const AXUIElement& element) const {
    return element.key<X11ApplicationElementKey>().has_value();
}

} // namespace wendlo
