#pragma once

#include "platform/Image.h"
#include "platform/posix/XdgIconTheme.h"

#include <map>
#include <string>

namespace wendlo {

// The icons named by desktop entries (Icon=), found in an icon theme, then hicolor and the pixmap
// folders. An icon is an image of its file, read only when drawn; each name is looked up once.
class XdgThemeIcons {
public:
    // The size icons are looked up for: large enough for the largest card on a doubled screen.
    static constexpr int lookupSize = 128;

    explicit XdgThemeIcons(XdgIconTheme theme) : theme_(std::move(theme)) {}

    const std::string& themeName() const { return theme_.themeName(); }
    // Null when no theme or folder has an icon of that name.
    ImageReference icon(const std::string& name) const;

private:
    XdgIconTheme theme_;
    mutable std::map<std::string, ImageReference> icons_;
};

} // namespace wendlo
