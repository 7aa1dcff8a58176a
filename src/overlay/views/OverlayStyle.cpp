/*
 * Answers which font, colour and width the overlay's named styles have. Fonts are built once from
 * a table and looked up by the style's number; colours are searched for by name. textWidth
 * measures a text after displayedLine has cleaned it, with those same fonts, and remembers the
 * result; textMeasure wraps it for the geometry. The remembered widths are shared by all callers
 * without a lock, so calls belong on one thread.
 */
#include "overlay/views/OverlayStyle.h"

#include <QFontMetricsF>
#include <QString>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace wendlo::OverlayStyle {

namespace {

// The rows must stand in the order of the enumeration, one for each style: `font` and `textWidth`
// index by the style's value, and `style` itself is not consulted.
struct TextStyleEntry {
    OverlayTextStyle style;
    int pixelSize;
    QFont::Weight weight;
};

// The platform's text styles at its default sizes.
constexpr std::array<TextStyleEntry, 7> textStyles{{
    {OverlayTextStyle::headline, 13, QFont::Bold},
    {OverlayTextStyle::title3, 15, QFont::Normal},
    {OverlayTextStyle::body, 13, QFont::Normal},
    {OverlayTextStyle::callout, 12, QFont::Normal},
    {OverlayTextStyle::caption, 10, QFont::Normal},
    {OverlayTextStyle::captionSemibold, 10, QFont::DemiBold},
    {OverlayTextStyle::caption2, 10, QFont::Normal},
}};

// Channels run from 0 to 255, alpha from 0 to 1. Rows are matched by `colour`, so their order is
// free.
struct ColourEntry {
    Colour colour;
    int red, green, blue;
    double alpha;
};

// The dark appearance: the overlay floats over any desktop and reads best light on dark.
constexpr std::array<ColourEntry, 10> colours{{
    {Colour::primaryForeground, 255, 255, 255, 0.85},
    {Colour::secondaryForeground, 255, 255, 255, 0.55},
    {Colour::tertiaryForeground, 255, 255, 255, 0.25},
    {Colour::accent, 10, 132, 255, 1.0},
    {Colour::tint, 10, 132, 255, 1.0},
    {Colour::separator, 255, 255, 255, 0.10},
    {Colour::selectionBackground, 0, 88, 208, 1.0},
    {Colour::quaternaryFill, 255, 255, 255, 0.10},
    {Colour::regularMaterial, 38, 38, 42, 0.94},
    {Colour::shadow, 0, 0, 0, 0.33},
}};

const std::array<QFont, 7>& fonts() {
    // Built at the first call and not at program start, when Qt's font system would not be ready.
    static const std::array<QFont, 7> built = [] {
        std::array<QFont, 7> result;
        for (std::size_t index = 0; index < textStyles.size(); ++index) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(textStyles[index].pixelSize);
            font.setWeight(textStyles[index].weight);
            // Hinting would bend glyphs to the pixel grid and could change their widths.
            font.setHintingPreference(QFont::PreferNoHinting);
            result[index] = font;
        }
        return result;
    }();
    return built;
}

} // namespace

const QFont& font(OverlayTextStyle style) {
    return fonts()[std::size_t(style)];
}

QColor colour(Colour wanted) {
    for (const ColourEntry& entry : colours) {
        if (entry.colour == wanted) {
            QColor colour(entry.red, entry.green, entry.blue);
            colour.setAlphaF(float(entry.alpha));
            return colour;
        }
    }
    // Reached by a colour without a row, which then draws nothing.
    return Qt::transparent;
}

QString displayedLine(const std::string& text) {
    QString line = QString::fromStdString(text);
    qsizetype kept = 0;
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar character = line[index];
        const char16_t code = character.unicode();
        // Tested before the category, because tabs and most line breaks are control characters
        // themselves and would be dropped, joining the words around them.
        if (code == u'\t' || code == u'\n' || code == u'\r' || code == u'\v' || code == u'\f' ||
            code == 0x85 || code == 0x2028 || code == 0x2029) {
            // Written in place, as `kept` cannot pass `index`. The five characters a, tab, b,
            // U+0001, c become "a bc"; a carriage return with a line feed gives two spaces.
            line[kept++] = u' ';
        } else if (character.category() != QChar::Other_Control) {
            line[kept++] = character;
        }
    }
    line.truncate(kept);
    return line;
}

// Shaping a text is the dearest step of measuring it, and the geometry measures every title of the
// panel each time it is computed (at each presentation, selection change and arriving preview): the
// widths are kept, up to a bound that a long run of changing titles cannot pass.
double textWidth(const std::string& text, OverlayTextStyle style) {
    struct Key {
        std::string text;
        OverlayTextStyle style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            // The multiplication spreads the small style numbers over the whole hash, so one text
            // in several styles lands apart. A collision costs time but not correctness, as the
            // keys are compared in full.
            return std::hash<std::string>{}(key.text) ^ (std::size_t(key.style) * 0x9e3779b97f4a7c15ull);
        }
    };
    static std::unordered_map<Key, double, KeyHash> widths;
    constexpr std::size_t widthLimit = 16384;
    Key key{text, style};
    if (const auto found = widths.find(key); found != widths.end()) {
        return found->second;
    }
    static const std::array<QFontMetricsF, 7> metrics = [] {
        const auto& all = fonts();
        return std::array<QFontMetricsF, 7>{
            QFontMetricsF(all[0]), QFontMetricsF(all[1]), QFontMetricsF(all[2]), QFontMetricsF(all[3]),
            QFontMetricsF(all[4]), QFontMetricsF(all[5]), QFontMetricsF(all[6])};
    }();
    // Rounded up, so a box of this width holds the text: 41.2 gives 42.
    const double width = std::ceil(metrics[std::size_t(style)].horizontalAdvance(displayedLine(text)));
    // Everything goes at once, with no record of use to keep. Widths are returned by value, so no
    // caller is left with a dangling reference.
    if (widths.size() >= widthLimit) {
        widths.clear();
    }
    widths.emplace(std::move(key), width);
    return width;
}

OverlayTextMeasure textMeasure() {
    return [](const std::string& text, OverlayTextStyle style) { return textWidth(text, style); };
}

} // namespace wendlo::OverlayStyle
