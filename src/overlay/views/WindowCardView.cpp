/*
 * Paints one window card from a geometry worked out beforehand. From back to front come the
 * selection fill, the preview (a thumbnail with an optional icon badge, or the icon alone), the
 * minimised symbol, the title and the selection outline. Images and symbols come through the cache
 * passed in, and the painter's opacity applies to the preview alone.
 */
#include "overlay/views/WindowCardView.h"

#include "overlay/views/OverlayStyle.h"
#include "overlay/views/OverlayText.h"

#include <QPainterPath>
#include <cmath>

namespace wendlo {

using OverlayStyle::Colour;
using OverlayStyle::colour;
using OverlayStyle::qtRect;
using namespace OverlayLayoutConstants;

namespace {

void drawBadge(QPainter& painter, const ImageReference& icon, const QRectF& target,
               OverlayImageCache& images) {
    // The platform's default shadow: radius 2, no offset; a few widening translucent rings stand in
    // for the blur.
    painter.save();
    painter.setPen(Qt::NoPen);
    QColor shadow = colour(Colour::shadow);
    // The wider ring is drawn first with alpha 0.132, then the narrower with 0.264. Where both
    // overlap they add up to about 0.36, so the shadow darkens towards the icon. The corner radius
    // grows with the ring, to 6 and 5.
    for (int ring = 2; ring >= 1; --ring) {
        shadow.setAlphaF(float(0.33 / 2.5 * (3 - ring)));
        painter.setBrush(shadow);
        painter.drawRoundedRect(target.adjusted(-ring, -ring, ring, ring), 4 + ring, 4 + ring);
    }
    painter.restore();
    images.drawImage(painter, icon, target, colour(Colour::secondaryForeground));
}

} // namespace

void WindowCardView::paint(QPainter& painter, const WindowCardGeometry& geometry,
                           OverlayImageCache& images) const {
    const QRectF card = qtRect(geometry.card);
    QPainterPath selectionShape;
    selectionShape.addRoundedRect(card, cardCornerRadius, cardCornerRadius);
    if (isSelected) {
        QColor fill = colour(Colour::accent);
        fill.setAlphaF(float(selectionFillOpacity));
        painter.fillPath(selectionShape, fill);
    }

    // The opacity dims the thumbnail, badge or icon; restoring the painter afterwards leaves the
    // symbol and title at full strength.
    painter.save();
    painter.setOpacity(geometry.previewOpacity);
    // The window's own icon comes in the size nearest the one it is drawn at.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The icon is the badge on a thumbnail and otherwise fills the preview. A badge 24 wide at a
    // ratio of 2 asks for 48 pixels.
    const double iconSide = thumbnail && geometry.badge ? geometry.badge->width() : geometry.preview.width();
    const ImageReference icon = images.applicationIcon(window, int(std::lround(iconSide * ratio)));
    // The thumbnail is drawn at its own size from the preview's corner, without fitting, so it
    // must already be scaled for this card and screen.
    if (thumbnail) {
        // Its corners are already rounded.
        painter.drawImage(qtRect(geometry.preview).topLeft(), *thumbnail);
        if (geometry.badge) {
            drawBadge(painter, icon, qtRect(*geometry.badge), images);
        }
    } else {
        images.drawImage(painter, icon, qtRect(geometry.preview), colour(Colour::secondaryForeground));
    }
    painter.restore();

    if (geometry.minimizedSymbol) {
        images.drawSymbol(painter, "arrow.down.right.square", qtRect(*geometry.minimizedSymbol),
                          colour(Colour::secondaryForeground));
    }
    drawOverlayText(painter, geometry.title,
                    colour(isSelected ? Colour::primaryForeground : Colour::secondaryForeground),
                    Qt::AlignHCenter);

    // The outline comes last, over the preview and title. A stroke is centred on its path, so
    // moving it in by half its width puts its outer edge on the card's edge; the radius shrinks
    // equally.
    if (isSelected) {
        // Stroked along the inside of the shape.
        const double inset = selectionStrokeWidth / 2;
        QPainterPath stroke;
        stroke.addRoundedRect(card.adjusted(inset, inset, -inset, -inset), cardCornerRadius - inset,
                              cardCornerRadius - inset);
        painter.save();
        painter.setPen(QPen(colour(Colour::accent), selectionStrokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stroke);
        painter.restore();
    }
}

} // namespace wendlo
