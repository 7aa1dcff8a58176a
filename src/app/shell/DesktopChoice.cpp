/*
 * Decides whether to run on Wayland, on X11 or not at all, from three environment variables and a
 * callback that asks the compositor what it lacks. The checks run in a fixed order, Wayland first,
 * and a failed one returns its refusal text with no desktop. The callback is called only when
 * waylandDisplay is not empty.
 */
#include "app/shell/DesktopChoice.h"

#include <cstdlib>

namespace wendlo {

namespace {

constexpr const char* playgroundHint =
    "or try the whole program on a simulated desktop with: wendlo --playground";

std::string variable(const char* name) {
    // getenv gives null for an unset variable, from which a std::string must not be built. Unset
    // and empty therefore look the same to chooseDesktop.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What each missing interface is for, as a person reads it.
std::string describedProtocol(const std::string& interface) {
    if (interface == "zwlr_foreign_toplevel_manager_v1") {
        return interface + " (the list of every program's windows)";
    }
    if (interface == "zwlr_layer_shell_v1") {
        return interface + " (a panel above the windows)";
    }
    if (interface == "wl_seat") {
        return interface + " (a keyboard and the focus)";
    }
    return interface;
}

std::string missingProtocolsRefusal(const std::vector<std::string>& missing) {
    std::string named;
    for (std::size_t index = 0; index < missing.size(); ++index) {
        // Index 0 is tested first so that a single name, which is also the last, gets no " and ".
        // Three names come out as "a, b and c", two as "a and b".
        named += (index == 0                    ? ""
                  : index + 1 == missing.size() ? " and "
                                                : ", ") +
                 describedProtocol(missing[index]);
    }
    return "wendlo cannot run on this Wayland compositor: it does not offer " + named +
           ". Wendlo runs on compositors built on wlroots, such as sway, labwc, Wayfire, river and "
           "Hyprland; GNOME and KDE Plasma offer neither of the wlroots protocols. There, log in to an X11 "
           "session (\"Xorg\" in the login screen's session menu) and start wendlo again, " +
           std::string(playgroundHint);
}

} // namespace

SessionEnvironment SessionEnvironment::current() {
    return {variable("WAYLAND_DISPLAY"), variable("DISPLAY"), variable("XDG_SESSION_TYPE")};
}

DesktopChoice
chooseDesktop(const SessionEnvironment& environment,
              const std::function<std::optional<std::vector<std::string>>()>& missingWaylandProtocols) {
    // Once this variable is set there is no falling back to X11: a failure in this branch refuses
    // even if DISPLAY is set too.
    if (!environment.waylandDisplay.empty()) {
        const std::optional<std::vector<std::string>> missing = missingWaylandProtocols();
        // No value and an empty list are different answers: the first is a compositor that could
        // not be reached, the second one that lacks nothing.
        if (!missing) {
            return {std::nullopt, "wendlo cannot reach the Wayland compositor at WAYLAND_DISPLAY=" +
                                      environment.waylandDisplay +
                                      ". Start wendlo from your desktop session, " + playgroundHint};
        }
        if (!missing->empty()) {
            return {std::nullopt, missingProtocolsRefusal(*missing)};
        }
        return {DesktopKind::wayland, {}};
    }
    // Has to come before the look at DISPLAY, which a Wayland session commonly sets as well for
    // Xwayland; otherwise such a session would be taken for an X11 one.
    if (environment.sessionType == "wayland") {
        return {std::nullopt,
                "wendlo cannot see this Wayland session: WAYLAND_DISPLAY is not set. Start wendlo "
                "from your desktop session, " +
                    std::string(playgroundHint)};
    }
    if (environment.x11Display.empty()) {
        return {std::nullopt,
                "wendlo needs a desktop session: neither WAYLAND_DISPLAY nor DISPLAY is set. Start "
                "wendlo from your desktop, " +
                    std::string(playgroundHint)};
    }
    return {DesktopKind::x11, {}};
}

} // namespace wendlo
