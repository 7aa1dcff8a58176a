/*
 * Works out the user's base folders from environment variables, with fixed defaults. Each call
 * reads the environment again and nothing checks that a folder exists.
 */
#include "platform/posix/XdgBaseDirectories.h"

#include <cstdlib>
#include <sstream>

namespace wendlo {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME must be absolute too, otherwise the result is empty; callers have to test for that before
// appending a subfolder.
std::string homeOr(const char* variable, const char* underHome) {
    std::string folder = environment(variable);
    if (!folder.empty() && folder.front() == '/') {
        return folder;
    }
    const std::string home = environment("HOME");
    return home.empty() || home.front() != '/' ? std::string() : home + underHome;
}

} // namespace

std::string xdgDataHome() {
    return homeOr("XDG_DATA_HOME", "/.local/share");
}

std::string xdgConfigHome() {
    return homeOr("XDG_CONFIG_HOME", "/.config");
}

std::vector<std::string> xdgDataDirectories() {
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty()) {
        dataDirs = "/usr/local/share:/usr/share";
    }
    std::vector<std::string> folders;
    std::istringstream parts(dataDirs);
    // Empty parts are dropped along with relative ones: "/opt/share::rel:/usr/share" gives
    // /opt/share and /usr/share, in that order.
    for (std::string folder; std::getline(parts, folder, ':');) {
        // Relative entries are ignored, as the base-directory rules require.
        if (!folder.empty() && folder.front() == '/') {
            folders.push_back(folder);
        }
    }
    return folders;
}

} // namespace wendlo
