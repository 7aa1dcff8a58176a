#pragma once

#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "switcher/SwitcherRecords.h"

#include <cstddef>
#include <optional>

namespace wendlo {

// The fixed dimensions of one card, in points. A card is its preview area plus 10 points of padding on
// each side, 8 points of spacing and a 16-point title line.
struct SwitcherOverlayCardMetrics {
    double cardWidth = 0;
    double cardHeight = 0;
    double thumbnailWidth = 0;
    double thumbnailHeight = 0;
    double fallbackApplicationIconSideLength = 0;
    double applicationIconBadgeSideLength = 0;
    friend bool operator==(const SwitcherOverlayCardMetrics&, const SwitcherOverlayCardMetrics&) = default;
};

SwitcherOverlayCardMetrics cardMetrics(SwitcherCardSize size);

namespace SwitcherPanelMetrics {
inline constexpr double cardSpacing = 12;
inline constexpr double contentPadding = 20;
// The available width when no screen is known.
inline constexpr double availableWidthWithoutScreen = 1124;
inline constexpr double launcherWidth = 640;
inline constexpr double launcherEmptyHeight = 160;
inline constexpr double launcherRowHeight = 40;
inline constexpr double launcherRowSpacing = 4;
} // namespace SwitcherPanelMetrics

struct SwitcherPanelLayout {
    std::ptrdiff_t columnCount = 1;
    Size panelSize;
    std::ptrdiff_t rowCount = 1;
    // The rows the panel has room for: fewer than `rowCount` when the grid is taller than the screen.
    std::ptrdiff_t visibleRowCount = 1;
    friend bool operator==(const SwitcherPanelLayout&, const SwitcherPanelLayout&) = default;
};

// Columns and panel size for `windowCount` cards. The columns are limited to ninety per cent of the
// screen's usable width (never fewer than one), and the cards are spread evenly over the rows that
// takes (ten cards where nine fit on a line are two rows of five, not nine and one). The panel is at
// most ninety per cent of the usable height too, in whole rows (at least one): a taller grid shows
// `visibleRowCount` of its rows at a time. Without a screen the rows are not limited.
SwitcherPanelLayout switcherPanelLayout(std::ptrdiff_t windowCount, SwitcherCardSize cardSize,
                                        const std::optional<ScreenDescription>& screen);

// The first row a grid of `rowCount` rows shows in `visibleRowCount` rows so that the selected card's
// row and, where there is room, the rows on either side of it are in view, moving as little as it
// must from `currentFirstRow`.
std::ptrdiff_t switcherFirstVisibleRow(std::ptrdiff_t selectedRow, std::ptrdiff_t currentFirstRow,
                                       std::ptrdiff_t visibleRowCount, std::ptrdiff_t rowCount);

// The launcher panel: 640 points wide, one 40-point row and 4 points of spacing per item.
Size launcherPanelSize(std::size_t itemCount);

} // namespace wendlo
