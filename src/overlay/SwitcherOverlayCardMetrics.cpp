/*
 * Arithmetic that turns a card size, a window count and a screen into points: the sizes within a
 * card, the columns and size of the switcher panel, the extent of one row and the size of the
 * launcher panel. The switcher functions all start from cardMetrics, so a changed card dimension
 * moves them together. The overlay geometry places its cards with the same metrics, spacing and
 * padding, and the two must stay in step.
 */
#include "overlay/SwitcherOverlayCardMetrics.h"

#include <algorithm>
#include <cmath>

namespace wendlo {

SwitcherOverlayCardMetrics cardMetrics(SwitcherCardSize size) {
    double cardWidth = 200;
    double badgeSide = 26;
    switch (size) {
    case SwitcherCardSize::small:
        cardWidth = 160;
        badgeSide = 22;
        break;
    case SwitcherCardSize::medium:
        break;
    case SwitcherCardSize::large:
        cardWidth = 260;
        badgeSide = 30;
        break;
    }
    SwitcherOverlayCardMetrics metrics;
    metrics.cardWidth = cardWidth;
    metrics.thumbnailWidth = cardWidth - 20;
    // std::round rounds halves away from zero: 87.5 -> 88, 112.5 -> 113.
    metrics.thumbnailHeight = std::round(metrics.thumbnailWidth * 0.625);
    metrics.cardHeight = metrics.thumbnailHeight + 20 + 8 + 16;
    metrics.fallbackApplicationIconSideLength = std::round(metrics.thumbnailHeight * 0.75);
    metrics.applicationIconBadgeSideLength = badgeSide;
    return metrics;
}

SwitcherPanelLayout switcherPanelLayout(std::ptrdiff_t windowCount, SwitcherCardSize cardSize,
                                        const std::optional<ScreenDescription>& screen) {
    using namespace SwitcherPanelMetrics;
    const SwitcherOverlayCardMetrics metrics = cardMetrics(cardSize);
    // n cards have only n - 1 gaps, so one gap is added to the room before dividing by card plus
    // gap. A visible frame 1440 points wide gives 1296 - 40 + 12 = 1268, and 1268 / 212 leaves 5
    // medium columns.
    const double availableWidth = screen
                                      ? screen->visibleFrame.width() * 0.9 - 2 * contentPadding + cardSpacing
                                      : availableWidthWithoutScreen;
    const auto fitting =
        static_cast<std::ptrdiff_t>(std::trunc(availableWidth / (metrics.cardWidth + cardSpacing)));
    const std::ptrdiff_t maximumColumnCount = std::max<std::ptrdiff_t>(fitting, 1);
    // An empty list is sized as one card, which leaves room for the empty message and keeps the
    // divisor below at 1 or more.
    const std::ptrdiff_t cards = std::max<std::ptrdiff_t>(windowCount, 1);
    const std::ptrdiff_t columns = std::min(maximumColumnCount, cards);
    const std::ptrdiff_t rows = (cards + columns - 1) / columns;
    SwitcherPanelLayout layout;
    layout.columnCount = columns;
    layout.panelSize.width =
        metrics.cardWidth * double(columns) + cardSpacing * double(columns - 1) + 2 * contentPadding;
    layout.panelSize.height =
        metrics.cardHeight * double(rows) + cardSpacing * double(rows - 1) + 2 * contentPadding;
    return layout;
}

SwitcherCardRowSpan switcherCardRowSpan(std::ptrdiff_t index, std::ptrdiff_t columnCount,
                                        SwitcherCardSize cardSize) {
    using namespace SwitcherPanelMetrics;
    const SwitcherOverlayCardMetrics metrics = cardMetrics(cardSize);
    // A negative index counts as the first card. Index 6 in 5 medium columns is in row 1, from 20
    // + 169 = 189 to 346.
    const std::ptrdiff_t row = std::max<std::ptrdiff_t>(index, 0) / std::max<std::ptrdiff_t>(columnCount, 1);
    const double top = contentPadding + double(row) * (metrics.cardHeight + cardSpacing);
    return {top, top + metrics.cardHeight};
}

Size launcherPanelSize(std::size_t itemCount) {
    using namespace SwitcherPanelMetrics;
    if (itemCount == 0) {
        return {launcherWidth, launcherEmptyHeight};
    }
    const double count = double(itemCount);
    // Three items give 120 + 12 + 88 = 220.
    return {launcherWidth, count * launcherRowHeight + count * launcherRowSpacing + 48 + 40};
}

} // namespace wendlo
