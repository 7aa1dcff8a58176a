/*
 * Turns a window's X properties into the layer, subrole and visibility flags the switcher works
 * with. Each result is computed from the given properties alone, without asking the server.
 * Override-redirect is tested ahead of the window type throughout, because it outranks whatever
 * type the window claims.
 */
#include "platform/x11/X11WindowClassification.h"

namespace wendlo {

namespace {

std::int64_t layerOf(const X11WindowProperties& window) {
    if (window.overrideRedirect) {
        return x11Layer::popUpMenu;
    }
    switch (window.type) {
    case X11WindowType::normal:
    case X11WindowType::dialog:
        return x11Layer::normal;
    case X11WindowType::utility:
    case X11WindowType::splash:
    case X11WindowType::toolbar:
        return window.states.contains(X11WindowState::skipTaskbar) ? x11Layer::floating : x11Layer::normal;
    case X11WindowType::dock:
        return x11Layer::dock;
    case X11WindowType::notification:
        return x11Layer::notification;
    case X11WindowType::menu:
    case X11WindowType::tooltip:
    case X11WindowType::other:
        return x11Layer::popUpMenu;
    case X11WindowType::desktop:
        return x11Layer::desktop;
    }
    return x11Layer::normal;
}

// The order of the tests decides: a transient utility window is a dialog, not a floating window.
// Docks, toolbars, splashes and the other remaining types fall through to unknown unless modal or
// transient. The views point at literals, so they stay valid after the window's properties are
// gone.
std::string_view subroleOf(const X11WindowProperties& window) {
    if (window.overrideRedirect) {
        return "AXUnknown";
    }
    if (window.type == X11WindowType::dialog || window.states.contains(X11WindowState::modal) ||
        window.transientFor != 0) {
        return "AXDialog";
    }
    if (window.type == X11WindowType::utility) {
        return "AXFloatingWindow";
    }
    if (window.type == X11WindowType::normal) {
        return window.states.contains(X11WindowState::skipTaskbar) ? "AXSystemFloatingWindow"
                                                                    : "AXStandardWindow";
    }
    return "AXUnknown";
}

} // namespace

// 1 and 3 are ICCCM's NormalState and IconicState.
X11ManagedState managedStateFromProperty(std::uint32_t value) {
    switch (value) {
    case 1:
        return X11ManagedState::normal;
    case 3:
        return X11ManagedState::iconic;
    default:
        return X11ManagedState::withdrawn;
    }
}

X11WindowClassification classifyX11Window(const X11WindowProperties& window) {
    const bool hidden = window.states.contains(X11WindowState::hidden);
    X11WindowClassification classification;
    classification.layer = layerOf(window);
    classification.isDesktopElement = window.type == X11WindowType::desktop;
    // The every-desktop value must be ruled out first, since it would differ from any real current
    // desktop.
    classification.isOnAnotherDesktop =
        window.desktop != x11AllDesktops && window.desktop != window.currentDesktop;
    classification.isOnScreen = !window.overrideRedirect && window.managedState == X11ManagedState::normal &&
                                !hidden && !classification.isOnAnotherDesktop;
    // With desktop 0 current, an iconic window on desktop 2 that isn't hidden is neither on screen
    // nor minimised; once hidden, it is minimised there too.
    classification.isMinimized =
        !window.overrideRedirect &&
        (hidden || (window.managedState == X11ManagedState::iconic && !classification.isOnAnotherDesktop));
    classification.subrole = subroleOf(window);
    // Comparing with false, rather than negating, keeps an absent hint apart from a false one: a
    // window without the hint is taken to accept input.
    classification.takesNoInput = window.inputHint == false && !window.takesFocusItself;
    return classification;
}

} // namespace wendlo
