#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <string_view>

namespace wendlo {

// The system symbols the overlay uses, drawn as outlines fitted into a square: "magnifyingglass",
// "return", "arrow.down.right.square", "macwindow" and "app.dashed". Answers false for any other name.
bool drawOverlaySymbol(QPainter& painter, std::string_view name, const QRectF& bounds, const QColor& colour);

} // namespace wendlo
