/*
 * Picks a window's icon by trying the most specific source first and ending in a named symbol that
 * needs no lookup.
 */
#include "overlay/ApplicationIcon.h"

namespace wendlo {

ImageReference symbolImage(const std::string& name) {
    auto image = std::make_shared<Image>();
    image->name = name;
    image->size = {16, 16};
    return image;
}

ImageReference applicationIcon(const SwitchableWindow& window, const Workspace& workspace, int pixelSide) {
    // Only this source is given `pixelSide`; the later two ignore it.
    if (ImageReference own = workspace.windowIcon(window.windowIdentifier, pixelSide)) {
        return own;
    }
    if (const auto application = workspace.runningApplication(window.owningProcessIdentifier)) {
        if (application->icon) {
            return application->icon;
        }
    }
    return symbolImage("macwindow");
}

} // namespace wendlo
