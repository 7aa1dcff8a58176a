#include "overlay/views/OverlayText.h"

#include "overlay/views/OverlayStyle.h"

#include <QFontMetricsF>

namespace wendlo {

void drawOverlayText(QPainter& painter, const OverlayTextGeometry& text, const QColor& colour,
                     Qt::Alignment alignment) {
    const QFont& font = OverlayStyle::font(text.style);
    const QFontMetricsF metrics(font);
    const Qt::TextElideMode mode = text.truncation == OverlayTruncation::head     ? Qt::ElideLeft
                                   : text.truncation == OverlayTruncation::middle ? Qt::ElideMiddle
                                                                                  : Qt::ElideRight;
    // One point of slack: widths are measured rounded up.
    const QString shown = metrics.elidedText(QString::fromStdString(text.text), mode, text.frame.width() + 1);
    painter.setFont(font);
    painter.setPen(colour);
    QRectF frame = OverlayStyle::qtRect(text.frame);
    frame.setWidth(frame.width() + 1);
    painter.drawText(frame, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

} // namespace wendlo
