/*
 * Draws the shell's named pictures and turns them into pixmaps and icons. Lengths are fractions of
 * the requested size, so one drawing serves them all. `paintShellImage` picks the drawing by name,
 * `namedShellImage` runs it on a transparent pixmap, and `namedShellIcon` gathers five such
 * pixmaps. An unknown name comes back as false, then as a null pixmap, then as an empty icon.
 */
#include "app/shell/ShellImages.h"

#include <QPainter>
#include <QPainterPath>

namespace wendlo {
namespace {

// Two overlapping window outlines, the front one with a title bar: the switcher's mark.
void drawWindowStack(QPainter& painter, qreal size, const QColor& colour) {
    // At size 100 the back outline spans 10 to 68 across and the front one 32 to 90.
    painter.setPen(QPen(colour, size / 14.0));
    // Needed for the logo, which arrives here with its blue fill still set as the brush.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(size * 0.10, size * 0.14, size * 0.58, size * 0.48), size * 0.08,
                            size * 0.08);
    const QRectF front(size * 0.32, size * 0.36, size * 0.58, size * 0.48);
    painter.drawRoundedRect(front, size * 0.08, size * 0.08);
    painter.setBrush(colour);
    painter.drawRect(QRectF(front.left(), front.top(), front.width(), size * 0.10));
}

void drawCheckmark(QPainter& painter, qreal size, const QColor& colour) {
    QPainterPath path;
    path.moveTo(size * 0.18, size * 0.52);
    path.lineTo(size * 0.42, size * 0.76);
    path.lineTo(size * 0.84, size * 0.26);
    painter.setPen(QPen(colour, size / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

} // namespace

bool paintShellImage(QPainter& painter, std::string_view name, qreal size) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (name == "MenuBarIcon") {
        drawWindowStack(painter, size, QColor(0x40, 0x40, 0x40));
    } else if (name == "AboutPanelLogo") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2f, 0x6f, 0xeb));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        // At 64 pixels the mark gets a 51.2 pixel square starting 6.4 in. The shift stays on the
        // painter after the call.
        painter.translate(size * 0.1, size * 0.1);
        drawWindowStack(painter, size * 0.8, Qt::white);
    } else if (name == "checkmark") {
        drawCheckmark(painter, size, QColor(0x80, 0x80, 0x80));
    } else {
        return false;
    }
    return true;
}

QPixmap namedShellImage(std::string_view name, int pixelSize) {
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (!paintShellImage(painter, name, pixelSize)) {
        painter.end();
        return {};
    }
    return pixmap;
}

QIcon namedShellIcon(std::string_view name) {
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64}) {
        const QPixmap pixmap = namedShellImage(name, size);
        if (pixmap.isNull()) {
            return {};
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace wendlo
