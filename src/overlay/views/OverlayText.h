#pragma once

#include "overlay/SwitcherOverlayGeometry.h"

#include <QColor>
#include <QPainter>

namespace wendlo {

// Draws one text of the geometry on one line, vertically centred in its frame and shortened as it asks.
void drawOverlayText(QPainter& painter, const OverlayTextGeometry& text, const QColor& colour,
                     Qt::Alignment alignment = Qt::AlignLeft);

} // namespace wendlo
