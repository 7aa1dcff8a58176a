/*
 * Works out the switcher's card grid and the launcher's panel size from plain numbers, keeping no
 * state between calls. The chosen card size gives the card's dimensions; these, the window count
 * and the screen give columns, rows and panel size. The row counts of that layout are then what
 * the scrolling function needs to pick the first row in view.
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
    // A medium card has a preview 180 wide and 113 high (112.5 rounded), so it is 113 + 44 = 157
    // points high.
    metrics.cardHeight = metrics.thumbnailHeight + 20 + 8 + 16;
    metrics.fallbackApplicationIconSideLength = std::round(metrics.thumbnailHeight * 0.75);
    metrics.applicationIconBadgeSideLength = badgeSide;
    return metrics;
}

SwitcherPanelLayout switcherPanelLayout(std::ptrdiff_t windowCount, SwitcherCardSize cardSize,
                                        const std::optional<ScreenDescription>& screen) {
    using namespace SwitcherPanelMetrics;
    const SwitcherOverlayCardMetrics metrics = cardMetrics(cardSize);
    // A line of n cards has n - 1 gaps, so one gap is added here and each card is then counted
    // with its own. A usable width of 1440 gives 1296 - 40 + 12 = 1268, and 1268 / 212 fits five
    // medium cards.
    const double availableWidth = screen
                                      ? screen->visibleFrame.width() * 0.9 - 2 * contentPadding + cardSpacing
                                      : availableWidthWithoutScreen;
    const auto fitting =
        static_cast<std::ptrdiff_t>(std::trunc(availableWidth / (metrics.cardWidth + cardSpacing)));
    const std::ptrdiff_t maximumColumnCount = std::max<std::ptrdiff_t>(fitting, 1);
    // No windows are laid out as one card, which also keeps the row count, a divisor below, above
    // zero.
    const std::ptrdiff_t cards = std::max<std::ptrdiff_t>(windowCount, 1);
    // Both divisions round up: eleven cards at five to a line need three rows, which four columns
    // then fill.
    const std::ptrdiff_t rows = (cards + maximumColumnCount - 1) / maximumColumnCount;
    const std::ptrdiff_t columns = (cards + rows - 1) / rows;
    std::ptrdiff_t visibleRows = rows;
    if (screen) {
        const double availableHeight = screen->visibleFrame.height() * 0.9 - 2 * contentPadding + cardSpacing;
        const auto fittingRows =
            static_cast<std::ptrdiff_t>(std::trunc(availableHeight / (metrics.cardHeight + cardSpacing)));
        visibleRows = std::clamp<std::ptrdiff_t>(fittingRows, 1, rows);
    }
    SwitcherPanelLayout layout;
    layout.columnCount = columns;
    layout.rowCount = rows;
    layout.visibleRowCount = visibleRows;
    layout.panelSize.width =
        metrics.cardWidth * double(columns) + cardSpacing * double(columns - 1) + 2 * contentPadding;
    layout.panelSize.height =
        metrics.cardHeight * double(visibleRows) + cardSpacing * double(visibleRows - 1) + 2 * contentPadding;
    return layout;
}

std::ptrdiff_t switcherFirstVisibleRow(std::ptrdiff_t selectedRow, std::ptrdiff_t currentFirstRow,
                                       std::ptrdiff_t visibleRowCount, std::ptrdiff_t rowCount) {
    const std::ptrdiff_t visible =
        std::clamp<std::ptrdiff_t>(visibleRowCount, 1, std::max<std::ptrdiff_t>(rowCount, 1));
    // One neighbouring row on each side when at least three rows are shown.
    const std::ptrdiff_t neighbours = std::min<std::ptrdiff_t>(1, (visible - 1) / 2);
    // With three of six rows shown from row 0, selecting row 4 wants row 5 in view too, so the
    // first row becomes 5 - 3 + 1 = 3.
    std::ptrdiff_t first = currentFirstRow;
    if (selectedRow - neighbours < first) {
        first = selectedRow - neighbours;
    }
    if (selectedRow + neighbours > first + visible - 1) {
        first = selectedRow + neighbours - visible + 1;
    }
    // Selecting the last of those six rows asks for first row 4, past the end, and gets 3.
    return std::clamp<std::ptrdiff_t>(first, 0, std::max<std::ptrdiff_t>(rowCount - visible, 0));
}

Size launcherPanelSize(std::size_t itemCount) {
    using namespace SwitcherPanelMetrics;
    if (itemCount == 0) {
        return {launcherWidth, launcherEmptyHeight};
    }
    const double count = double(itemCount);
    // Spacing counts once per item, not per gap: three items give 120 + 12 + 88 = 220.
    return {launcherWidth, count * launcherRowHeight + count * launcherRowSpacing + 48 + 40};
}

} // namespace wendlo
