/*
 * Paints each settings pane's symbol as vector shapes on a transparent square pixmap, once per
 * colour, and bundles the results into one icon. `settingsPaneIcon` asks `symbolPixmap` for each
 * colouring, and that picks the drawing helper for the pane. The helpers place their shapes by
 * fractions of the side `s`, so a symbol keeps its proportions at any size, and each sets its own
 * pen and brush.
 */
#include "settings/window/SettingsPaneSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace wendlo {

namespace {

void drawGearshape(QPainter& painter, double s, const QColor& colour) {
    const QPointF centre(s / 2, s / 2);
    constexpr int teeth = 8;
    QPainterPath gear;
    for (int index = 0; index < teeth * 2; ++index) {
        // Alternate outer and inner radii, each tooth a flat-topped step.
        const double radius = index % 2 == 0 ? s * 0.47 : s * 0.36;
        // Sixteen arcs of pi/8 alternate between the two radii. Arc 0 runs from -11.25 to +11.25
        // degrees on the outer radius and arc 1 starts at +11.25 on the inner one, so the line to
        // `from` draws the tooth's flank.
        const double start = (index - 0.5) * std::numbers::pi / teeth;
        const double end = (index + 0.5) * std::numbers::pi / teeth;
        const QPointF from = centre + QPointF(std::cos(start) * radius, std::sin(start) * radius);
        const QPointF to = centre + QPointF(std::cos(end) * radius, std::sin(end) * radius);
        if (index == 0) {
            gear.moveTo(from);
        } else {
            gear.lineTo(from);
        }
        gear.lineTo(to);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, s * 0.15, s * 0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Cutting the hole out of the path leaves those pixels transparent, so the tab's own
    // background shows through it.
    painter.drawPath(gear.subtracted(hole));
}

void drawKeyboard(QPainter& painter, double s, const QColor& colour) {
    // The floor keeps thin lines visible: at 14 pixels s / 12 is about 1.17, so 1.2 is used.
    const double stroke = std::max(1.2, s / 12);
    painter.setPen(QPen(colour, stroke));
    painter.setBrush(Qt::NoBrush);
    const QRectF body(s * 0.04, s * 0.2, s * 0.92, s * 0.6);
    painter.drawRoundedRect(body, s * 0.1, s * 0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const double key = s * 0.1;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            painter.drawRect(QRectF(s * 0.15 + column * s * 0.15, s * 0.32 + row * s * 0.14, key, key));
        }
    }
    // The space bar starts at 0.6, just below the second row of keys, which ends at 0.32 + 0.14 +
    // 0.1 = 0.56.
    painter.drawRect(QRectF(s * 0.28, s * 0.6, s * 0.44, key));
}

void drawInfoCircle(QPainter& painter, double s, const QColor& colour) {
    const double stroke = std::max(1.2, s / 12);
    painter.setPen(QPen(colour, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.07, s * 0.07);
    painter.drawRoundedRect(QRectF(s * 0.44, s * 0.42, s * 0.12, s * 0.34), s * 0.04, s * 0.04);
}

QPixmap symbolPixmap(SettingsPane pane, int pixelSize, const QColor& colour) {
    QPixmap pixmap(pixelSize, pixelSize);
    // A new pixmap's contents are undefined, so it must be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (pane) {
    case SettingsPane::general:
        drawGearshape(painter, pixelSize, colour);
        break;
    case SettingsPane::shortcuts:
        drawKeyboard(painter, pixelSize, colour);
        break;
    case SettingsPane::about:
        drawInfoCircle(painter, pixelSize, colour);
        break;
    }
    return pixmap;
}

} // namespace

QIcon settingsPaneIcon(SettingsPane pane, int pixelSize, const QColor& normal, const QColor& selected) {
    QIcon icon;
    icon.addPixmap(symbolPixmap(pane, pixelSize, normal), QIcon::Normal, QIcon::Off);
    // The tab bar asks for the On state for its current tab, which is how the selected colour
    // appears without any code reacting to the change.
    icon.addPixmap(symbolPixmap(pane, pixelSize, selected), QIcon::Normal, QIcon::On);
    icon.addPixmap(symbolPixmap(pane, pixelSize, selected), QIcon::Selected, QIcon::On);
    return icon;
}

} // namespace wendlo
