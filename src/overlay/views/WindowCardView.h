#pragma once

#include "overlay/SwitcherOverlayCardMetrics.h"
#include "overlay/SwitcherOverlayGeometry.h"
#include "overlay/views/OverlayImageCache.h"

#include <QImage>
#include <QPainter>

namespace wendlo {

// One window card: the preview (thumbnail, or the application icon centred), the application badge
// over a thumbnail, the title line with the minimised symbol, and the selection's fill and stroke.
struct WindowCardView {
    const SwitchableWindow& window;
    const QImage* thumbnail; // already scaled to the preview; null for the icon fallback
    bool isSelected;
    SwitcherOverlayCardMetrics cardMetrics;

    void paint(QPainter& painter, const WindowCardGeometry& geometry, OverlayImageCache& images) const;
};

} // namespace wendlo
