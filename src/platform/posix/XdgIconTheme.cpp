/*
 * Resolves an icon name and size to a file path, and reads the user's chosen theme name from
 * toolkit settings. iconPath answers from its cache or walks searchOrder, asking findInTheme for
 * each theme and then trying the pixmap folders. Theme indexes are loaded on demand by theme() and
 * stay in a map that the search order points into. Both caches are filled inside const methods
 * without a lock, so one object must not be used from several threads at once. Files installed
 * after a lookup are not seen for that name and size.
 */
#include "platform/posix/XdgIconTheme.h"

#include "platform/posix/DesktopEntry.h"
#include "platform/posix/FileContents.h"
#include "platform/posix/XdgBaseDirectories.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

namespace wendlo {

namespace {

// The order is the order of preference in findFile; iconPath uses the same list to strip an
// extension from a requested name.
constexpr std::array<std::string_view, 3> extensions = {".png", ".svg", ".xpm"};

// hicolor's index, with a folder for every size and context, is 55 KB; a theme or settings file
// beyond these is not one, and is passed over as an unreadable one is.
constexpr std::size_t maximumIndexSize = 4 * 1024 * 1024;
constexpr std::size_t maximumSettingsSize = 1024 * 1024;

// The whole value must be a number from 1 to 99999: "48" gives 48, while "48px", "0" and "100000"
// give `otherwise`. A number too long for strtol comes back as its limit, which the upper bound
// rejects before the conversion to int.
int number(const DesktopEntry::Group& group, std::string_view key, int otherwise) {
    const std::string* value = group.rawValue(key);
    if (!value || value->empty()) {
        return otherwise;
    }
    char* end = nullptr;
    const long parsed = std::strtol(value->c_str(), &end, 10);
    return *end == '\0' && parsed > 0 && parsed < 100000 ? int(parsed) : otherwise;
}

// Splits at commas and trims spaces, so "16x16/apps, ,scalable/apps," gives two items. For an item
// of spaces alone the first erase empties it, and the second then starts at 0 because npos + 1
// wraps around.
std::vector<std::string> list(const std::string* value) {
    std::vector<std::string> items;
    if (!value) {
        return items;
    }
    std::istringstream parts(*value);
    for (std::string item; std::getline(parts, item, ',');) {
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

// Compares unscaled sizes, so the caller has to check the scale itself. A threshold folder of size
// 48 with threshold 2 matches requests from 46 to 50.
bool XdgIconTheme::Folder::matches(int requested) const {
    switch (type) {
    case Type::fixed:
        return size == requested;
    case Type::scalable:
        return minimumSize <= requested && requested <= maximumSize;
    case Type::threshold:
        return size - threshold <= requested && requested <= size + threshold;
    }
    return false;
}

// Measures in real pixels, size times scale, and returns 0 inside the folder's range. A scalable
// folder from 16 to 64 at scale 2 covers 32 to 128, so a request for 24 is 8 away and one for 140
// is 12 away.
int XdgIconTheme::Folder::distance(int requested) const {
    switch (type) {
    case Type::fixed:
        return std::abs(size * scale - requested);
    case Type::scalable:
        if (requested < minimumSize * scale) {
            return minimumSize * scale - requested;
        }
        return requested > maximumSize * scale ? requested - maximumSize * scale : 0;
    case Type::threshold:
        if (requested < (size - threshold) * scale) {
            return (size - threshold) * scale - requested;
        }
        return requested > (size + threshold) * scale ? requested - (size + threshold) * scale : 0;
    }
    return 0;
}

XdgIconTheme::XdgIconTheme(std::string themeName, std::vector<std::string> baseFolders,
                           std::vector<std::string> pixmapFolders)
    : themeName_(std::move(themeName)), baseFolders_(std::move(baseFolders)),
      pixmapFolders_(std::move(pixmapFolders)) {}

XdgIconTheme XdgIconTheme::forEnvironment(std::string themeName) {
    return XdgIconTheme(std::move(themeName), environmentBaseFolders(), environmentPixmapFolders());
}

std::vector<std::string> XdgIconTheme::environmentBaseFolders() {
    std::vector<std::string> folders;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        folders.push_back(std::string(home) + "/.icons");
    }
    if (const std::string home = xdgDataHome(); !home.empty()) {
        folders.push_back(home + "/icons");
    }
    for (const std::string& folder : xdgDataDirectories()) {
        folders.push_back(folder + "/icons");
    }
    return folders;
}

std::vector<std::string> XdgIconTheme::environmentPixmapFolders() {
    std::vector<std::string> folders;
    for (const std::string& folder : xdgDataDirectories()) {
        folders.push_back(folder + "/pixmaps");
    }
    // The default data folders already include this one; it is added only when XDG_DATA_DIRS
    // leaves it out, and then comes last.
    if (std::find(folders.begin(), folders.end(), "/usr/share/pixmaps") == folders.end()) {
        folders.push_back("/usr/share/pixmaps");
    }
    return folders;
}

// A theme is the union of its folders in every base folder; its index is the first one found.
const XdgIconTheme::Theme* XdgIconTheme::theme(const std::string& name) const {
    // An entry holding nothing records that no usable index was found, so a missing theme does not
    // cost another round of file reads.
    if (const auto found = themes_.find(name); found != themes_.end()) {
        return found->second ? &*found->second : nullptr;
    }
    std::optional<Theme> loaded;
    for (const std::string& base : baseFolders_) {
        const auto text = readFileContents(base + "/" + name + "/index.theme", maximumIndexSize);
        if (!text) {
            continue;
        }
        const DesktopEntry index = DesktopEntry::parseLenient(*text);
        const DesktopEntry::Group* header = index.group("Icon Theme");
        if (!header) {
            continue;
        }
        loaded.emplace();
        loaded->name = name;
        loaded->inherits = list(header->rawValue("Inherits"));
        std::vector<std::string> folders = list(header->rawValue("Directories"));
        // Scaled folders follow the ordinary ones, so on an equal distance the ordinary folder is
        // preferred.
        for (std::string& scaled : list(header->rawValue("ScaledDirectories"))) {
            folders.push_back(std::move(scaled));
        }
        for (const std::string& path : folders) {
            const DesktopEntry::Group* group = index.group(path);
            if (!group) {
                continue;
            }
            Folder folder;
            folder.path = path;
            folder.size = number(*group, "Size", 0);
            // Size has no usable default, and 0 marks it as missing or invalid; such a folder is
            // left out, as is one listed without a group of its own.
            if (folder.size == 0) {
                continue;
            }
            folder.scale = number(*group, "Scale", 1);
            const std::string* type = group->rawValue("Type");
            folder.type = !type                 ? Folder::Type::threshold
                          : *type == "Fixed"    ? Folder::Type::fixed
                          : *type == "Scalable" ? Folder::Type::scalable
                                                : Folder::Type::threshold;
            // MinSize and MaxSize fall back to Size, so a scalable folder giving neither matches
            // that one size only.
            folder.minimumSize = number(*group, "MinSize", folder.size);
            folder.maximumSize = number(*group, "MaxSize", folder.size);
            folder.threshold = number(*group, "Threshold", 2);
            loaded->folders.push_back(std::move(folder));
        }
        break;
    }
    // A map keeps its elements in place when others are added, so the returned pointer stays valid
    // while further themes are loaded.
    const auto& stored = themes_.emplace(name, std::move(loaded)).first->second;
    return stored ? &*stored : nullptr;
}

// The current theme, the themes it inherits from (depth first, each once), and hicolor last.
std::vector<const XdgIconTheme::Theme*> XdgIconTheme::searchOrder() const {
    std::vector<const Theme*> order;
    // hicolor counts as seen from the start, so naming it as the theme or in Inherits cannot move
    // it ahead of its place at the end. The set also ends the loop when themes inherit from each
    // other in a circle.
    std::set<std::string> seen{"hicolor"};
    std::vector<std::string> pending;
    if (!themeName_.empty()) {
        pending.push_back(themeName_);
    }
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.erase(pending.begin());
        if (!seen.insert(name).second) {
            continue;
        }
        if (const Theme* found = theme(name)) {
            order.push_back(found);
            // Parents go to the front of the queue. If A inherits B and C, and B inherits D, the
            // queue runs [A], [B, C], [D, C], [C], giving A, B, D, C.
            pending.insert(pending.begin(), found->inherits.begin(), found->inherits.end());
        }
    }
    if (const Theme* hicolor = theme("hicolor")) {
        order.push_back(hicolor);
    }
    return order;
}

std::optional<std::string> XdgIconTheme::findFile(const std::string& folder, const std::string& name) const {
    for (const std::string_view extension : extensions) {
        std::string path = folder + "/" + name;
        path += extension;
        if (isRegularFile(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> XdgIconTheme::findInTheme(const Theme& theme, const std::string& name,
                                                     int size) const {
    // The index's folder order outranks the base folders: each matching folder is tried in every
    // base before the next one. Only scale 1 counts as exact, since the request carries no scale.
    for (const Folder& folder : theme.folders) {
        if (folder.scale == 1 && folder.matches(size)) {
            for (const std::string& base : baseFolders_) {
                if (auto path = findFile(base + "/" + theme.name + "/" + folder.path, name)) {
                    return path;
                }
            }
        }
    }
    std::optional<std::string> closest;
    int closestDistance = 0;
    for (const Folder& folder : theme.folders) {
        const int distance = folder.distance(size);
        // Equal distances keep the earlier folder, and the test spares file checks for folders
        // that could not win. Scaled folders take part here: a fixed 24 at scale 2 has distance 0
        // for a request of 48.
        if (closest && distance >= closestDistance) {
            continue;
        }
        for (const std::string& base : baseFolders_) {
            if (auto path = findFile(base + "/" + theme.name + "/" + folder.path, name)) {
                closest = std::move(path);
                closestDistance = distance;
                break;
            }
        }
    }
    return closest;
}

std::optional<std::string> XdgIconTheme::iconPath(const std::string& requestedName, int size) const {
    const auto key = std::make_pair(requestedName, size);
    if (const auto found = answers_.find(key); found != answers_.end()) {
        return found->second;
    }
    std::optional<std::string> answer;
    // An absolute path is checked as it stands, with no theme search. A relative name containing a
    // slash gets no answer, as it could lead outside the folders being searched.
    if (!requestedName.empty() && requestedName.front() == '/') {
        if (isRegularFile(requestedName)) {
            answer = requestedName;
        }
    } else if (!requestedName.empty() && requestedName.find('/') == std::string::npos) {
        // The full name goes first because a dot may belong to it. "editor.png" is tried as
        // editor.png.png and so on, then as "editor", which finds editor.png.
        std::vector<std::string> names{requestedName};
        for (const std::string_view extension : extensions) {
            if (requestedName.size() > extension.size() && requestedName.ends_with(extension)) {
                names.push_back(requestedName.substr(0, requestedName.size() - extension.size()));
            }
        }
        for (const std::string& name : names) {
            // The first theme with any file wins, so a poorly fitting size in the current theme
            // beats an exact one in a theme it inherits from.
            for (const Theme* theme : searchOrder()) {
                if ((answer = findInTheme(*theme, name, size))) {
                    break;
                }
            }
            for (std::size_t index = 0; !answer && index < pixmapFolders_.size(); ++index) {
                answer = findFile(pixmapFolders_[index], name);
            }
            if (answer) {
                break;
            }
        }
    }
    // Misses are stored as well, so a name nobody provides is searched for once per size.
    answers_.emplace(key, answer);
    return answer;
}

std::string configuredIconThemeName() {
    const std::string config = xdgConfigHome();
    if (config.empty()) {
        return {};
    }
    // The first file with a non-empty name decides; an unreadable file, a missing group or an
    // empty value passes the question on to the next, and finally to kdeglobals.
    for (const char* file : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"}) {
        if (const auto text = readFileContents(config + file, maximumSettingsSize)) {
            const DesktopEntry settings = DesktopEntry::parseLenient(*text);
            if (const DesktopEntry::Group* group = settings.group("Settings")) {
                if (const std::string* name = group->rawValue("gtk-icon-theme-name");
                    name && !name->empty()) {
                    return *name;
                }
            }
        }
    }
    if (const auto text = readFileContents(config + "/kdeglobals", maximumSettingsSize)) {
        const DesktopEntry settings = DesktopEntry::parseLenient(*text);
        if (const DesktopEntry::Group* group = settings.group("Icons")) {
            if (const std::string* name = group->rawValue("Theme"); name && !name->empty()) {
                return *name;
            }
        }
    }
    return {};
}

} // namespace wendlo
