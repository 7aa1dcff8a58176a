#pragma once

#include "overlay/SwitcherOverlayGeometry.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

namespace wendlo {

// The one table of the overlay's named styles: text styles to fonts, the hierarchical foreground
// levels, accent, tint, separator, selection background, fills and the panel's material. Fonts are
// DejaVu Sans at fixed pixel sizes, so a render is the same on every machine that has the font.
namespace OverlayStyle {

enum class Colour {
    primaryForeground,
    secondaryForeground,
    tertiaryForeground,
    accent,
    tint,
    separator,
    selectionBackground,
    quaternaryFill,
    regularMaterial,
    shadow,
};

const QFont& font(OverlayTextStyle style);
QColor colour(Colour colour);
// Needs a QGuiApplication.
double textWidth(const std::string& text, OverlayTextStyle style);
// `text` as one line is shown: line breaks and tabs become spaces, other control characters (which a
// font draws as boxes) are left out. Everything measured and drawn goes through it.
QString displayedLine(const std::string& text);
// The measure the geometry model is computed with on screen.
OverlayTextMeasure textMeasure();

inline QRectF qtRect(const Rect& rect) {
    return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height());
}

} // namespace OverlayStyle

} // namespace wendlo
