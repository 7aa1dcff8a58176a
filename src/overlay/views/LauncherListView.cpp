/*
 * Paints the launcher from rectangles and texts that the geometry has already laid out: the header
 * first, then either the message for an empty result or the rows. Symbols and item icons go
 * through the image cache. The icons are read from the presentation, so the geometry must have
 * been computed from the same one.
 */
#include "overlay/views/LauncherListView.h"

#include "overlay/views/OverlayStyle.h"
#include "overlay/views/OverlayText.h"

#include <QPainterPath>

namespace wendlo {

using OverlayStyle::Colour;
using OverlayStyle::colour;
using OverlayStyle::qtRect;

void LauncherListView::paint(QPainter& painter, const LauncherListGeometry& geometry,
                             OverlayImageCache& images) const {
    const QColor secondary = colour(Colour::secondaryForeground);
    const QColor tertiary = colour(Colour::tertiaryForeground);
    images.drawSymbol(painter, "magnifyingglass", qtRect(geometry.searchSymbol), secondary);
    if (geometry.query) {
        drawOverlayText(painter, *geometry.query, colour(Colour::primaryForeground));
    }
    painter.fillRect(qtRect(geometry.caret), colour(Colour::tint));
    if (geometry.placeholder) {
        drawOverlayText(painter, *geometry.placeholder, tertiary);
    }
    QPainterPath pill;
    const QRectF pillRect = qtRect(geometry.modePill);
    // Half the height as the radius turns both ends into semicircles: a pill 20 high gets a radius
    // of 10.
    pill.addRoundedRect(pillRect, pillRect.height() / 2, pillRect.height() / 2);
    painter.fillPath(pill, colour(Colour::quaternaryFill));
    drawOverlayText(painter, geometry.modeName, secondary);
    drawOverlayText(painter, geometry.modeHint, tertiary);

    if (geometry.noMatches) {
        images.drawSymbol(painter, "magnifyingglass", qtRect(geometry.noMatchesSymbol), secondary);
        drawOverlayText(painter, geometry.noMatchesText, secondary);
        return;
    }
    for (const LauncherRowGeometry& row : geometry.rows) {
        // The row carries its texts but not its icon. The index is not checked here, so it must
        // lie within the presentation's items.
        const LauncherItem& item = presentation.items[row.itemIndex];
        // Filled before the rest of the row, or it would cover the icon and the texts.
        if (row.isSelected) {
            QPainterPath background;
            background.addRoundedRect(qtRect(row.row), OverlayLayoutConstants::launcherRowCornerRadius,
                                      OverlayLayoutConstants::launcherRowCornerRadius);
            painter.fillPath(background, colour(Colour::selectionBackground));
        }
        // The colour passed to drawImage matters only for an icon without pixels, which is drawn
        // as a symbol.
        if (item.icon) {
            images.drawImage(painter, item.icon, qtRect(row.icon), secondary);
        } else {
            images.drawSymbol(painter, "app.dashed", qtRect(row.icon), secondary);
        }
        drawOverlayText(painter, row.title, colour(Colour::primaryForeground));
        if (row.subtitle) {
            drawOverlayText(painter, *row.subtitle, secondary);
        }
        if (row.returnSymbol) {
            images.drawSymbol(painter, "return", qtRect(*row.returnSymbol), secondary);
        }
    }
}

} // namespace wendlo
