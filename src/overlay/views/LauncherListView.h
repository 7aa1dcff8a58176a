#pragma once

#include "overlay/SwitcherOverlayGeometry.h"
#include "overlay/views/OverlayImageCache.h"

#include <QPainter>

namespace wendlo {

// The launcher: the search header (symbol, query cut at its head, caret, placeholder, mode pill and
// hint) and the result rows, or "No Matches".
struct LauncherListView {
    const LauncherOverlayPresentation& presentation;

    void paint(QPainter& painter, const LauncherListGeometry& geometry, OverlayImageCache& images) const;
};

} // namespace wendlo
