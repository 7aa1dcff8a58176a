#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace wendlo {

// _NET_WM_WINDOW_TYPE, the first type of the window's list this program knows; normal when it names
// none (an untyped window).
enum class X11WindowType {
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    dock,
    desktop,
    notification,
    tooltip,
    other
};

// ICCCM WM_STATE. A client the window manager unmapped (iconified, or on a hidden desktop) is Iconic;
// one its program unmapped is Withdrawn, as is a window without the property or with a value ICCCM
// does not define.
enum class X11ManagedState { withdrawn, normal, iconic };
X11ManagedState managedStateFromProperty(std::uint32_t value);

// The _NET_WM_STATE atoms the classification reads.
enum class X11WindowState : std::uint8_t { hidden, modal, skipTaskbar };

class X11WindowStates {
public:
    constexpr X11WindowStates() = default;
    constexpr X11WindowStates(std::initializer_list<X11WindowState> states) {
        for (const X11WindowState state : states) {
            insert(state);
        }
    }
    constexpr void insert(X11WindowState state) { bits_ |= bitOf(state); }
    constexpr bool contains(X11WindowState state) const { return (bits_ & bitOf(state)) != 0; }

private:
    static constexpr std::uint8_t bitOf(X11WindowState state) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(state));
    }
    std::uint8_t bits_ = 0;
};

// _NET_WM_DESKTOP of a window on every desktop.
inline constexpr std::uint32_t x11AllDesktops = 0xFFFFFFFF;

// What the classification needs to know of one client window, as its properties say it.
struct X11WindowProperties {
    X11WindowType type = X11WindowType::normal;
    std::uint32_t transientFor = 0; // WM_TRANSIENT_FOR; 0 when the window is transient for none
    X11ManagedState managedState = X11ManagedState::withdrawn;
    X11WindowStates states;
    bool overrideRedirect = false;
    std::uint32_t desktop = 0; // _NET_WM_DESKTOP; x11AllDesktops: every desktop
    std::uint32_t currentDesktop = 0;
    // WM_HINTS input, when the hints give it; WM_TAKE_FOCUS among WM_PROTOCOLS.
    std::optional<bool> inputHint;
    bool takesFocusItself = false;
};

// How the adapters present the window: its layer in the window list (0 is where the switcher looks),
// its Accessibility subrole, whether it is on screen or minimised.
struct X11WindowClassification {
    std::int64_t layer = 0;
    bool isDesktopElement = false; // a desktop window, left out with the desktop elements
    bool isOnAnotherDesktop = false;
    bool isOnScreen = false;
    bool isMinimized = false;
    std::string_view subrole;
    // The window manager never gives it the focus (input hint false, no WM_TAKE_FOCUS): an activation
    // raises it and leaves the focus where it was.
    bool takesNoInput = false;
};

namespace x11Layer {
inline constexpr std::int64_t normal = 0;
inline constexpr std::int64_t floating = 3;
inline constexpr std::int64_t dock = 20;
inline constexpr std::int64_t notification = 23;
inline constexpr std::int64_t popUpMenu = 101;
inline constexpr std::int64_t desktop = -2147483623;
} // namespace x11Layer

// Layers follow the window type: normal for normal, dialog and untyped windows, and for utility,
// splash and toolbar ones that stay in the taskbar (floating when they skip it); docks, notifications,
// menus and tooltips above; desktop windows at the bottom, as desktop elements. Subroles: a standard
// window for normal or untyped windows that are neither transient nor kept out of the taskbar (a
// system floating one when they are), a dialog for transient, modal and dialog windows, a floating
// window for utilities, unknown for the rest. On screen: WM_STATE Normal, not hidden, on the current
// or every desktop. Minimised: hidden, or Iconic on the current or every desktop; window managers keep
// the windows of other desktops Iconic, so there only _NET_WM_STATE_HIDDEN says a window is minimised.
// An override-redirect window is no client of the window manager but a pop-up: at the pop-up menu
// layer, never on screen as a window to switch to, never minimised.
X11WindowClassification classifyX11Window(const X11WindowProperties& properties);

} // namespace wendlo
