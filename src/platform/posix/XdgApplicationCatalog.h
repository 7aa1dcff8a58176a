#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// The arguments an installed application's Exec value runs: `execArguments` read leniently, with %c,
// %k and %i standing for the application's name, entry path and icon.
std::optional<std::vector<std::string>> execArguments(std::string_view exec, const std::string& name,
                                                      const std::string& icon, const std::string& entryPath);

// One installed application: a desktop entry of Type=Application that is not Hidden (nor NoDisplay,
// unless asked) and has a Name and an Exec.
struct XdgApplication {
    std::string identifier; // desktop-file id: "org.example.Editor" for org.example.Editor.desktop
    std::string entryPath;
    std::string name;
    std::string exec;
    std::string icon;
    std::string startupWindowClass;
    std::vector<std::string> mimeTypes;  // the types it opens ("MimeType")
    std::vector<std::string> categories; // "Categories"
    std::string genericName;             // "Web Browser"
    std::string comment;                 // "Browse the World Wide Web"
};

// The installed applications of the user: the "applications" folders of $XDG_DATA_HOME (default
// ~/.local/share) and of each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share), in that
// order of precedence; an entry in a subfolder gets its path as prefix of the id ("kde-foo"). Each
// scan reads the folders again.
class XdgApplicationCatalog {
public:
    // Whether entries marked NoDisplay count: a menu or a launcher shows only the applications meant to
    // be shown; the handlers of a file type are often entries of that kind.
    enum class Visibility { shownInMenus, includingNoDisplay };

    std::vector<XdgApplication> scan(Visibility visibility = Visibility::shownInMenus) const;
    // From the latest scan, by id.
    static std::optional<XdgApplication> find(const std::vector<XdgApplication>& applications,
                                              std::string_view identifier);

    static std::vector<std::string> applicationFolders();
};

} // namespace wendlo
