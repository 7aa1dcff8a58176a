#pragma once

#include "overlay/SwitcherOverlayCardMetrics.h"
#include "overlay/SwitcherOverlayViewModel.h"
#include "platform/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// Where everything of the overlay goes, in points relative to the panel's top-left corner, computed
// from the view model alone. The painting code draws exactly these rectangles; tests compare them as
// numbers. Text widths come from a measuring function so the model stays free of fonts.

// The named text styles of the overlay.
enum class OverlayTextStyle { headline, title3, body, callout, caption, captionSemibold, caption2 };

// The width in points of `text` set on one line in `style`.
using OverlayTextMeasure = std::function<double(const std::string& text, OverlayTextStyle style)>;

// How a text that does not fit is shortened.
enum class OverlayTruncation { tail, head, middle };

struct OverlayTextGeometry {
    Rect frame;
    std::string text;
    OverlayTextStyle style = OverlayTextStyle::body;
    OverlayTruncation truncation = OverlayTruncation::tail;
};

struct WindowCardGeometry {
    std::size_t windowIndex = 0;
    WindowIdentifier windowIdentifier = 0;
    Rect card;        // cardWidth x cardHeight; the selection shape
    Rect previewArea; // thumbnailWidth x thumbnailHeight
    Rect preview;     // the thumbnail fitted into the area, or the icon's square
    bool hasThumbnail = false;
    std::optional<Rect> badge; // only over a thumbnail
    bool isSelected = false;
    bool isMinimized = false;
    double previewOpacity = 1.0;
    Rect titleLine;
    std::optional<Rect> minimizedSymbol;
    OverlayTextGeometry title;
};

struct LauncherRowGeometry {
    std::size_t itemIndex = 0;
    Rect row;
    Rect icon;
    bool isSelected = false;
    OverlayTextGeometry title;
    std::optional<OverlayTextGeometry> subtitle;
    std::optional<Rect> returnSymbol;
};

struct LauncherListGeometry {
    Rect list;   // 600 wide
    Rect header; // 44 high
    Rect searchSymbol;
    std::optional<OverlayTextGeometry> query; // only for a non-empty query, cut at its head
    Rect caret;
    std::optional<OverlayTextGeometry> placeholder; // only for an empty query
    Rect modePill;
    OverlayTextGeometry modeName;
    OverlayTextGeometry modeHint;
    std::optional<Rect> noMatches; // 600 x 72 when there are no items
    Rect noMatchesSymbol;
    OverlayTextGeometry noMatchesText;
    std::vector<LauncherRowGeometry> rows;
};

struct SwitcherOverlayGeometry {
    enum class Content { launcher, noWindows, row, grid };
    Content content = Content::noWindows;
    Rect panel; // origin (0, 0), the panel's size
    SwitcherOverlayCardMetrics metrics;
    std::optional<OverlayTextGeometry> noWindowsText; // centred in one card's frame
    std::vector<WindowCardGeometry> cards;            // only those meeting the visible rectangle
    // The chevrons in the padding of a grid cut by the panel's edge, where more rows lie beyond it.
    std::optional<Rect> moreCardsAbove;
    std::optional<Rect> moreCardsBelow;
    std::optional<LauncherListGeometry> launcher;
};

namespace OverlayLayoutConstants {
inline constexpr double panelCornerRadius = 20;
inline constexpr double cardCornerRadius = 12;
inline constexpr double thumbnailCornerRadius = 6;
inline constexpr double selectionStrokeWidth = 2.5;
inline constexpr double selectionFillOpacity = 0.28;
inline constexpr double minimizedOpacity = 0.55;
inline constexpr double launcherListWidth = 600;
inline constexpr double launcherHeaderHeight = 44;
inline constexpr double launcherRowCornerRadius = 8;
inline constexpr double symbolSideCaption2 = 11;
inline constexpr double symbolSideCaption = 12;
inline constexpr double symbolSideTitle3 = 18;
inline constexpr double symbolSideHeadline = 16;
} // namespace OverlayLayoutConstants

// The geometry of the panel of `panelSize` for the view model now. `visible` limits the cards to those
// that meet it (the part of a tall panel that is on screen); none means every card.
SwitcherOverlayGeometry switcherOverlayGeometry(const SwitcherOverlayViewModel& viewModel, Size panelSize,
                                                const OverlayTextMeasure& measure,
                                                const std::optional<Rect>& visible = std::nullopt);

// The part of a `size` image that fits into `bounds`, aspect ratio kept, centred.
Rect aspectFitRect(Size size, const Rect& bounds);

} // namespace wendlo
