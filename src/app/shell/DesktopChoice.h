#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// The real desktops the program runs on.
enum class DesktopKind { x11, wayland };

// What the session's environment says of its display servers.
struct SessionEnvironment {
    std::string waylandDisplay; // $WAYLAND_DISPLAY
    std::string x11Display;     // $DISPLAY
    std::string sessionType;    // $XDG_SESSION_TYPE
    static SessionEnvironment current();
};

// The desktop to run on, or (with no desktop) the one message that says why the program cannot run
// here and what to do, for standard error and exit status 2.
struct DesktopChoice {
    std::optional<DesktopKind> desktop;
    std::string refusal;
};

// A Wayland session ($WAYLAND_DISPLAY set) is run on when its compositor offers what a switcher
// needs (`missingWaylandProtocols` asks it: the interfaces it lacks, nothing when it cannot be
// reached); an X11 one ($DISPLAY) otherwise. The programs of a Wayland session that is not reached
// through $WAYLAND_DISPLAY cannot be seen from X11, so such a session is refused too.
DesktopChoice
chooseDesktop(const SessionEnvironment& environment,
              const std::function<std::optional<std::vector<std::string>>()>& missingWaylandProtocols);

} // namespace wendlo
