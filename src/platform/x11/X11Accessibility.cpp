/*
 * Answers accessibility questions by looking clients up in the session's model at each call, so an
 * element carries only its key and no window state. Reading a window's facts passes through
 * clientOf, which turns a stale or foreign element into nothing. The way back, from a process to
 * its windows, makes new elements for the clients the session has at that moment.
 */
#include "platform/x11/X11Accessibility.h"

namespace wendlo {

std::optional<ProcessIdentifier> X11Accessibility::processOf(const AXUIElement& element) {
    if (const auto window = element.key<X11WindowElementKey>()) {
        return window->processIdentifier;
    }
    if (const auto application = element.key<X11ApplicationElementKey>()) {
        return application->processIdentifier;
    }
    return std::nullopt;
}

bool X11Accessibility::isProcessTrusted() const {
    // Without a deniesEveryShortcut_ function nothing counts as denied, and the window manager
    // alone decides.
    return session_->hasWindowManager() && !(deniesEveryShortcut_ && deniesEveryShortcut_());
}

bool X11Accessibility::isProcessTrustedWithOptions(AccessibilityTrustPrompt prompt) {
    if (prompt == AccessibilityTrustPrompt::promptIfNotTrusted && retryShortcuts_) {
        retryShortcuts_();
    }
    return isProcessTrusted();
}

const X11Client* X11Accessibility::clientOf(const AXUIElement& element) const {
    const auto key = element.key<X11WindowElementKey>();
    const X11Client* client = key ? session_->client(key->window) : nullptr;
    // An element for window 7 under process 100 gives null once window 7 is listed under process
    // 200.
    return client && client->processIdentifier == key->processIdentifier ? client : nullptr;
}

std::optional<DesktopAccessibility::WindowFacts>
X11Accessibility::windowOf(const AXUIElement& element) const {
    const X11Client* client = clientOf(element);
    if (!client) {
        return std::nullopt;
    }
    const X11WindowClassification classification = client->classification();
    return WindowFacts{client->window, client->title, client->frame, classification.subrole,
                       classification.isMinimized};
}

CFArray X11Accessibility::windowElementsOf(ProcessIdentifier process) const {
    CFArray windows;
    // The array keeps this order, with the frontmost window first.
    for (const X11Client* client : session_->clientsFrontToBack()) {
        if (client->processIdentifier == process) {
            windows.push_back(CFValue::element(elementFor(*client)));
        }
    }
    return windows;
}

AXUIElement X11Accessibility::focusedWindowElementOf(ProcessIdentifier process) const {
    const X11Client* active = session_->client(session_->activeWindow());
    // When another process is active, the main window stands in, so a background application still
    // has a focused window to name.
    if (!active || active->processIdentifier != process) {
        const auto main = session_->mainWindowOf(process);
        active = main ? session_->client(*main) : nullptr;
    }
    return active ? elementFor(*active) : AXUIElement();
}

} // namespace wendlo
