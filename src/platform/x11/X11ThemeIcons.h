#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/xdg/XdgThemeIcons.h"

#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// The icons of the icon theme the X11 desktop uses: the one its settings daemon announces
// (XSETTINGS Net/IconThemeName), else the one the toolkit settings files name.
class X11ThemeIcons final : public XdgThemeIcons {
public:
    explicit X11ThemeIcons(X11Connection& connection);
    using XdgThemeIcons::XdgThemeIcons;
};

// The settings an XSETTINGS manager publishes (the _XSETTINGS_SETTINGS property of the owner of the
// _XSETTINGS_S<screen> selection): the string value of `name`, when there is one.
std::optional<std::string> xsettingsString(X11Connection& connection, std::string_view name);
// One encoded _XSETTINGS_SETTINGS value, read.
std::optional<std::string> xsettingsString(const std::vector<std::uint8_t>& settings, std::string_view name);

} // namespace wendlo
