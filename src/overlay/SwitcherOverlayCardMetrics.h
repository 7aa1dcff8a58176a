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
    friend bool operator==(const SwitcherPanelLayout&, const SwitcherPanelLayout&) = default;
};

// Columns and panel size for `windowCount` cards. The columns are limited to ninety per cent of the
// screen's usable width (never fewer than one); the rows are not limited, so with many windows the
// panel runs past the bottom of the screen.
SwitcherPanelLayout switcherPanelLayout(std::ptrdiff_t windowCount, SwitcherCardSize cardSize,
                                        const std::optional<ScreenDescription>& screen);

// The launcher panel: 640 points wide, one 40-point row and 4 points of spacing per item.
// The vertical extent, in panel coordinates, of the cards' row that holds the card at `index` in a
// panel laid out by `switcherPanelLayout` with `columnCount` columns: from the top of its cards to
// their bottom.
struct SwitcherCardRowSpan {
    double top = 0;
    double bottom = 0;
};
SwitcherCardRowSpan switcherCardRowSpan(std::ptrdiff_t index, std::ptrdiff_t columnCount,
                                        SwitcherCardSize cardSize);

Size launcherPanelSize(std::size_t itemCount);

} // namespace wendlo
