/*
 * Composes the report's lines on the Wayland desktop from the environment, the connection's
 * globals and the Qt library.
 */
#include "platform/wayland/WaylandSystemInformation.h"

#include <QtGlobal>
#include <cstdlib>

namespace wendlo {

std::vector<std::string> WaylandSystemInformation::desktopReportLines() const {
    std::vector<std::string> lines;
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An empty variable counts as unset, so no stray comma follows "Wayland".
    lines.push_back(std::string("Desktop:  Wayland") +
                    (desktop && *desktop ? std::string(", ") + desktop : ""));
    // Held weakly: once the connection is gone, the protocol line is left out and the others still
    // appear.
    if (const auto connection = connection_.lock()) {
        std::string protocols;
        for (const std::string_view interface : switcherRequiredGlobals) {
            const auto global = connection->global(interface);
            protocols += (protocols.empty() ? "" : ", ") + std::string(interface) + " " +
                         (global ? std::to_string(global->version) : std::string("missing"));
        }
        lines.push_back("Wayland:  " + protocols);
    }
    lines.push_back(std::string("Qt:       ") + qVersion());
    lines.push_back("Previews: none (the compositor offers no capture of single windows)");
    return lines;
}

} // namespace wendlo
