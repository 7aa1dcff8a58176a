/*
 * Draws single lines of text from cached layouts. drawOverlayText gets the elided, prepared text
 * and its width from laidOutText, places it in the frame by alignment and font metrics, and draws
 * it. The layouts live in one static map shared by all calls; a returned reference lasts only
 * until a later call clears the map, so it is used at once and not kept.
 */
#include "overlay/views/OverlayText.h"

#include "overlay/views/OverlayStyle.h"

#include <QFontMetricsF>
#include <QStaticText>
#include <string>
#include <unordered_map>

namespace wendlo {

namespace {

struct LaidOutText {
    QStaticText text;
    double width = 0;
};

// Eliding and shaping a text cost more than drawing its glyphs: each text is laid out once per
// style, truncation and frame width, then drawn from its layout. Bounded, so that a long run of
// changing titles cannot grow it without end.
const LaidOutText& laidOutText(const OverlayTextGeometry& text) {
    // Holds what decides the layout. Colour and alignment are left out because they are applied at
    // drawing time, so a text that only changes colour reuses its layout.
    struct Key {
        std::string text;
        OverlayTextStyle style;
        OverlayTruncation truncation;
        double width;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t hash = std::hash<std::string>{}(key.text);
            hash ^= std::hash<double>{}(key.width) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
            // Style and truncation take separate bits: style 3 with truncation 1 gives 3 * 256 + 1
            // = 769. A collision costs only time, since the map still compares whole keys.
            return hash ^ (std::size_t(key.style) << 8 | std::size_t(key.truncation));
        }
    };
    static std::unordered_map<Key, LaidOutText, KeyHash> layouts;
    constexpr std::size_t layoutLimit = 4096;
    Key key{text.text, text.style, text.truncation, text.frame.width()};
    if (const auto found = layouts.find(key); found != layouts.end()) {
        return found->second;
    }
    const QFont& font = OverlayStyle::font(text.style);
    const QFontMetricsF metrics(font);
    const Qt::TextElideMode mode = text.truncation == OverlayTruncation::head     ? Qt::ElideLeft
                                   : text.truncation == OverlayTruncation::middle ? Qt::ElideMiddle
                                                                                  : Qt::ElideRight;
    // One point of slack: widths are measured rounded up.
    const QString shown =
        metrics.elidedText(OverlayStyle::displayedLine(text.text), mode, text.frame.width() + 1);
    LaidOutText laidOut{QStaticText(shown), 0};
    laidOut.text.setTextFormat(Qt::PlainText);
    laidOut.text.setPerformanceHint(QStaticText::AggressiveCaching);
    laidOut.text.prepare(QTransform(), font);
    // Measured on the elided text, not the original, because alignment needs the width that is
    // really drawn.
    laidOut.width = metrics.horizontalAdvance(shown);
    // A full cache is emptied as a whole, before the new entry goes in, so the reference returned
    // below points to a live entry. Growth alone would not invalidate it: unordered_map keeps its
    // elements in place when it rehashes.
    if (layouts.size() >= layoutLimit) {
        layouts.clear();
    }
    return layouts.emplace(std::move(key), std::move(laidOut)).first->second;
}

} // namespace

void drawOverlayText(QPainter& painter, const OverlayTextGeometry& text, const QColor& colour,
                     Qt::Alignment alignment) {
    const QFont& font = OverlayStyle::font(text.style);
    const LaidOutText& laidOut = laidOutText(text);
    const QFontMetricsF metrics(font);
    const QRectF frame = OverlayStyle::qtRect(text.frame);
    double x = frame.x();
    if (alignment & Qt::AlignHCenter) {
        // The extra point matches the slack given when eliding: in a frame of 100, a text 81 wide
        // starts 10 in when centred and 20 in when aligned right.
        x += (frame.width() + 1 - laidOut.width) / 2;
    } else if (alignment & Qt::AlignRight) {
        x += frame.width() + 1 - laidOut.width;
    }
    const double y = frame.y() + (frame.height() - metrics.height()) / 2;
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawStaticText(QPointF(x, y), laidOut.text);
}

} // namespace wendlo
