/*
 * Draws a small set of named outline symbols with QPainter. drawOverlaySymbol matches the name
 * exactly to one drawing function, maps the 16-unit grid onto a centred square, sets a round pen
 * with no brush and then runs that function. The drawing functions use the transform, pen and
 * brush set up for them, and may change the painter because their caller restores it afterwards.
 */
#include "overlay/views/OverlaySymbols.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>

namespace wendlo {

namespace {

// Symbols are designed on a 16-unit grid and scaled into the square they are given.
void drawMagnifyingGlass(QPainter& painter) {
    painter.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
    painter.drawLine(QPointF(9.6, 9.6), QPointF(14.5, 14.5));
}

void drawReturn(QPainter& painter) {
    QPainterPath path;
    path.moveTo(13.5, 2.5);
    path.lineTo(13.5, 9.5);
    path.lineTo(3, 9.5);
    painter.drawPath(path);
    QPainterPath head;
    head.moveTo(6.5, 6);
    head.lineTo(3, 9.5);
    head.lineTo(6.5, 13);
    painter.drawPath(head);
}

void drawMinimizedSquare(QPainter& painter) {
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    painter.drawLine(QPointF(5, 5), QPointF(10.5, 10.5));
    QPainterPath head;
    head.moveTo(6, 10.5);
    head.lineTo(10.5, 10.5);
    head.lineTo(10.5, 6);
    painter.drawPath(head);
}

void drawWindow(QPainter& painter) {
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    painter.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
    // The ink is read before the pen is switched off, so the three title bar dots are filled in
    // the colour of the outline.
    const QColor ink = painter.pen().color();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (double x : {3.6, 5.4, 7.2}) {
        painter.drawEllipse(QPointF(x, 4), 0.6, 0.6);
    }
    painter.restore();
}

void drawDashedApplication(QPainter& painter) {
    QPen pen = painter.pen();
    // Dash lengths count in pen widths: at width 1.4 a dash is 2.8 grid units and a gap 2.24. The
    // round caps add 0.7 at each end of a dash, which leaves about 0.84 of the gap visible.
    pen.setDashPattern({2.0, 1.6});
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3.5, 3.5);
}

void drawChevronUp(QPainter& painter) {
    QPainterPath path;
    path.moveTo(2.5, 11);
    path.lineTo(8, 5.5);
    path.lineTo(13.5, 11);
    painter.drawPath(path);
}

void drawChevronDown(QPainter& painter) {
    QPainterPath path;
    path.moveTo(2.5, 5);
    path.lineTo(8, 10.5);
    path.lineTo(13.5, 5);
    painter.drawPath(path);
}

} // namespace

bool drawOverlaySymbol(QPainter& painter, std::string_view name, const QRectF& bounds, const QColor& colour) {
    void (*draw)(QPainter&) = nullptr;
    if (name == "magnifyingglass") {
        draw = drawMagnifyingGlass;
    } else if (name == "return") {
        draw = drawReturn;
    } else if (name == "arrow.down.right.square") {
        draw = drawMinimizedSquare;
    } else if (name == "macwindow") {
        draw = drawWindow;
    } else if (name == "app.dashed") {
        draw = drawDashedApplication;
    } else if (name == "chevron.up") {
        draw = drawChevronUp;
    } else if (name == "chevron.down") {
        draw = drawChevronDown;
    }
    // An unknown name leaves before the painter is touched, so the caller can draw something else
    // in its place.
    if (!draw) {
        return false;
    }
    const double side = std::min(bounds.width(), bounds.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The square takes the shorter side and is centred along the longer one: bounds of 20 by 16 at
    // the origin give a side of 16 that starts at x = 2.
    painter.translate(bounds.center().x() - side / 2, bounds.center().y() - side / 2);
    painter.scale(side / 16.0, side / 16.0);
    // The width is in grid units and scales with the symbol: 1.4 at a side of 16, 2.8 at 32.
    QPen pen(colour, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.restore();
    return true;
}

} // namespace wendlo
