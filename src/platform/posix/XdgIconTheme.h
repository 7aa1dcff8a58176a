#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wendlo {

// Finds the file of a named icon the way freedesktop icon themes are looked up: in the current theme,
// then the themes it inherits from, then "hicolor", each in every icon base folder ($HOME/.icons,
// $XDG_DATA_HOME/icons, $XDG_DATA_DIRS/*/icons), first the folder made for the size asked (Fixed,
// Scalable and Threshold folders of the theme's index.theme), else the nearest size; then the plain
// pixmap folders (/usr/share/pixmaps and $XDG_DATA_DIRS/*/pixmaps). A name that is an absolute path is
// that file, when it exists. PNG, SVG and XPM files are found, in that order of preference; a name
// written with one of those extensions is looked up without it too.
//
// Each theme's index is read once, and each answer is kept: a lookup costs file-system calls only the
// first time a name and size are asked for.
class XdgIconTheme {
public:
    // `themeName` empty: only "hicolor". `baseFolders` and `pixmapFolders` in order of precedence.
    XdgIconTheme(std::string themeName, std::vector<std::string> baseFolders,
                 std::vector<std::string> pixmapFolders);
    // The folders of this user's environment.
    static XdgIconTheme forEnvironment(std::string themeName);
    static std::vector<std::string> environmentBaseFolders();
    static std::vector<std::string> environmentPixmapFolders();

    const std::string& themeName() const { return themeName_; }
    // The file for `name` drawn `size` pixels wide; nothing when no theme or folder has it.
    std::optional<std::string> iconPath(const std::string& name, int size) const;

private:
    struct Folder {
        std::string path; // relative to the theme
        int size = 0;
        int scale = 1;
        enum class Type { fixed, scalable, threshold } type = Type::threshold;
        int minimumSize = 0;
        int maximumSize = 0;
        int threshold = 2;
        bool matches(int requested) const;
        int distance(int requested) const;
    };
    struct Theme {
        std::string name;
        std::vector<Folder> folders;
        std::vector<std::string> inherits;
    };
    const Theme* theme(const std::string& name) const;
    std::vector<const Theme*> searchOrder() const;
    std::optional<std::string> findInTheme(const Theme& theme, const std::string& name, int size) const;
    std::optional<std::string> findFile(const std::string& folder, const std::string& name) const;

    std::string themeName_;
    std::vector<std::string> baseFolders_;
    std::vector<std::string> pixmapFolders_;
    mutable std::map<std::string, std::optional<Theme>> themes_;
    mutable std::map<std::pair<std::string, int>, std::optional<std::string>> answers_;
};

// The icon theme this user chose in the desktop's toolkit settings files, when no running desktop
// says (GTK's settings.ini, "gtk-icon-theme-name"; KDE's kdeglobals, [Icons] Theme): empty when none.
std::string configuredIconThemeName();

} // namespace wendlo
