/*
 * Resolves icon names to images that refer to a theme file, and remembers each result by name for
 * the life of the object.
 */
#include "platform/xdg/XdgThemeIcons.h"

#include <memory>

namespace wendlo {

ImageReference XdgThemeIcons::icon(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    if (const auto found = icons_.find(name); found != icons_.end()) {
        return found->second;
    }
    ImageReference image;
    if (auto path = theme_.iconPath(name, lookupSize)) {
        auto file = std::make_shared<Image>();
        file->name = name;
        file->size = {double(lookupSize), double(lookupSize)};
        file->filePath = std::move(*path);
        image = std::move(file);
    }
    // Null results are stored too, so a missing icon is not searched for again, even if it is
    // installed later.
    icons_.emplace(name, image);
    return image;
}

} // namespace wendlo
