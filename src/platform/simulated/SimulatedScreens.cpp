/*
 * Copies frame, visible frame and scale out of the desktop's screens on every call, so
 * descriptions a caller holds don't follow later changes.
 */
#include "platform/simulated/SimulatedScreens.h"

namespace wendlo {

std::vector<ScreenDescription> SimulatedScreens::screens() const {
    std::vector<ScreenDescription> described;
    described.reserve(desktop_->screens().size());
    for (const SimulatedScreen& screen : desktop_->screens()) {
        described.push_back({screen.frame, screen.visibleFrame, screen.backingScaleFactor});
    }
    return described;
}

std::optional<ScreenDescription> SimulatedScreens::mainScreen() const {
    const auto& screens = desktop_->screens();
    // The first screen counts as the main one, and front() on an empty list would be undefined.
    if (screens.empty()) {
        return std::nullopt;
    }
    return ScreenDescription{screens.front().frame, screens.front().visibleFrame,
                             screens.front().backingScaleFactor};
}

} // namespace wendlo
