#pragma once

#include "platform/Image.h"
#include "platform/posix/XdgIconTheme.h"
#include "platform/x11/X11Connection.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// The icons named by desktop entries (Icon=), found in the icon theme the desktop uses: the one its
// settings daemon announces (XSETTINGS Net/IconThemeName), else the one the toolkit settings files
// name, then hicolor and the pixmap folders. An icon is an image of its file, read only when drawn.
class X11ThemeIcons {
public:
    // The size icons are looked up for: large enough for the largest card on a doubled screen.
    static constexpr int lookupSize = 128;

    explicit X11ThemeIcons(X11Connection& connection);
    explicit X11ThemeIcons(XdgIconTheme theme) : theme_(std::move(theme)) {}

    const std::string& themeName() const { return theme_.themeName(); }
    // Null when no theme or folder has an icon of that name.
    ImageReference icon(const std::string& name) const;

private:
    XdgIconTheme theme_;
    mutable std::map<std::string, ImageReference> icons_;
};

// The settings an XSETTINGS manager publishes (the _XSETTINGS_SETTINGS property of the owner of the
// _XSETTINGS_S<screen> selection): the string value of `name`, when there is one.
std::optional<std::string> xsettingsString(X11Connection& connection, std::string_view name);
// One encoded _XSETTINGS_SETTINGS value, read.
std::optional<std::string> xsettingsString(const std::vector<std::uint8_t>& settings, std::string_view name);

} // namespace wendlo
