/*
 * Turns the view model and a panel size into rectangles, keeping no state between calls.
 * switcherOverlayGeometry chooses the launcher, the empty message or the cards, in that order of
 * precedence, and passes the result on to the helper for that part. Cards are placed from the grid
 * down: addCards settles columns, whole rows and the scroll offset, then cardGeometry divides up
 * one card. The launcher header is filled from its right edge inwards, so the query field gets the
 * width that is left. Widths that depend on fonts come from the measure callback.
 */
#include "overlay/SwitcherOverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace wendlo {

namespace {

using namespace OverlayLayoutConstants;
using SwitcherPanelMetrics::cardSpacing;
using SwitcherPanelMetrics::contentPadding;

// The comparisons are strict, so rectangles that merely share an edge do not meet. addCards relies
// on this to drop a row that starts exactly where the visible part ends.
bool intersects(const Rect& first, const Rect& second) {
    return first.minX() < second.maxX() && second.minX() < first.maxX() && first.minY() < second.maxY() &&
           second.minY() < first.maxY();
}

Rect centredSquare(const Rect& bounds, double side) {
    return Rect::make(bounds.midX() - side / 2, bounds.midY() - side / 2, side, side);
}

// Works from the card's origin downwards: the preview area is inset by 10, the title line follows
// 8 below it, and badge and title are placed relative to those. `index` must be within the window
// list, as it is not checked here.
WindowCardGeometry cardGeometry(const SwitcherOverlayViewModel& viewModel, std::size_t index, Point origin,
                                const SwitcherOverlayCardMetrics& metrics,
                                const OverlayTextMeasure& measure) {
    const SwitchableWindow& window = viewModel.windows()[index];
    WindowCardGeometry card;
    card.windowIndex = index;
    card.windowIdentifier = window.windowIdentifier;
    card.card = Rect{origin, {metrics.cardWidth, metrics.cardHeight}};
    card.previewArea =
        Rect::make(origin.x + 10, origin.y + 10, metrics.thumbnailWidth, metrics.thumbnailHeight);
    // The selection is matched by window identifier, not by index. selectedWindow() is null for an
    // index outside the list, and then no card is marked.
    const SwitchableWindow* selected = viewModel.selectedWindow();
    card.isSelected = selected && selected->windowIdentifier == window.windowIdentifier;
    card.isMinimized = window.isMinimized;
    card.previewOpacity = window.isMinimized ? minimizedOpacity : 1.0;

    // Three things must hold for a thumbnail: previews are on, the window has an entry, and the
    // entry holds an image. An entry without an image falls back to the icon like a missing one.
    const auto thumbnail = viewModel.thumbnailsByWindowIdentifier().find(window.windowIdentifier);
    // With previews turned off every card shows its icon, even if an older preview is still listed.
    if (viewModel.thumbnailsEnabled() && thumbnail != viewModel.thumbnailsByWindowIdentifier().end() &&
        thumbnail->second) {
        card.hasThumbnail = true;
        card.preview = aspectFitRect(thumbnail->second->size, card.previewArea);
        const double side = metrics.applicationIconBadgeSideLength;
        // The badge sticks out 4 points past the area's lower right corner. With a side of 32 and
        // an area ending at x = 210 it spans 182 to 214. It follows the area rather than the
        // fitted preview, so badges line up whatever the thumbnails' shapes.
        card.badge =
            Rect::make(card.previewArea.maxX() - side + 4, card.previewArea.maxY() - side + 4, side, side);
    } else {
        card.preview = centredSquare(card.previewArea, metrics.fallbackApplicationIconSideLength);
    }

    card.titleLine =
        Rect::make(card.previewArea.minX(), card.previewArea.maxY() + 8, metrics.thumbnailWidth, 16);
    // A window without a title is labelled with its application's name.
    std::string text(window.windowTitle.empty() ? std::string_view(window.owningApplicationName)
                                                : window.windowTitle.view());
    const double symbolWidth = window.isMinimized ? symbolSideCaption2 + 4 : 0;
    const double textWidth =
        std::min(measure(text, OverlayTextStyle::caption), card.titleLine.width() - symbolWidth);
    const double start = card.titleLine.minX() + (card.titleLine.width() - symbolWidth - textWidth) / 2;
    if (window.isMinimized) {
        card.minimizedSymbol = Rect::make(start, card.titleLine.midY() - symbolSideCaption2 / 2,
                                          symbolSideCaption2, symbolSideCaption2);
    }
    // `text` is moved away here, so the measuring above has to come first.
    card.title = {Rect::make(start + symbolWidth, card.titleLine.minY(), textWidth, 16), std::move(text),
                  OverlayTextStyle::caption, OverlayTruncation::tail};
    return card;
}

// Expects at least one window and `content` already set to row or grid: with no windows, `rows`
// would be 0 and the clamp below would have a lower bound above its upper one.
void addCards(SwitcherOverlayGeometry& geometry, const SwitcherOverlayViewModel& viewModel,
              const OverlayTextMeasure& measure, const Rect& visible) {
    const SwitcherOverlayCardMetrics& metrics = geometry.metrics;
    const std::size_t count = viewModel.windows().size();
    const Rect content =
        Rect::make(contentPadding, contentPadding, geometry.panel.width() - 2 * contentPadding,
                   geometry.panel.height() - 2 * contentPadding);
    // A row uses as many columns as there are windows, so unused columns of the view model do not
    // shift the cards off centre. A grid takes the view model's count, raised to 1 to keep the
    // division below valid.
    const std::size_t columns = geometry.content == SwitcherOverlayGeometry::Content::row
                                    ? count
                                    : std::size_t(std::max<std::ptrdiff_t>(viewModel.columnCount(), 1));
    // Rounds up, so a partly filled last row counts: 7 windows in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const std::size_t rows = (count + columns - 1) / columns;
    const double rowPitch = metrics.cardHeight + cardSpacing;
    // A panel shorter than the grid shows the whole rows it has room for, from the view model's first
    // visible row; the padding beyond a cut edge says that more cards lie there.
    const std::size_t shownRows = std::clamp<std::size_t>(
        std::size_t(std::max(0.0, (content.height() + cardSpacing) / rowPitch + 1e-9)), 1, rows);
    // Stops the window of rows at the end of the grid: with 10 rows and 4 shown, a first visible
    // row of 8 becomes 6. A negative one becomes 0.
    const std::size_t firstShownRow =
        std::min(std::size_t(std::max<std::ptrdiff_t>(viewModel.firstVisibleRow(), 0)), rows - shownRows);
    const double width = double(columns) * metrics.cardWidth + double(columns - 1) * cardSpacing;
    const double height = double(shownRows) * metrics.cardHeight + double(shownRows - 1) * cardSpacing;
    const double left = content.minX() + (content.width() - width) / 2;
    // `top` is where row 0 would lie, above the panel once scrolled, so that the loop can place
    // each row by its index in the whole grid. The first shown row then lands at the start of the
    // centred block. The lower limit of 0 keeps a block taller than the content at the top padding
    // instead of moving it up.
    const double top =
        content.minY() + std::max(0.0, (content.height() - height) / 2) - double(firstShownRow) * rowPitch;
    const double hintSide = symbolSideCaption;
    // Each chevron is centred in the padding strip on its side, outside the content rectangle, so
    // it takes no room from the cards.
    if (firstShownRow > 0) {
        geometry.moreCardsAbove = Rect::make(geometry.panel.midX() - hintSide / 2,
                                             (contentPadding - hintSide) / 2, hintSide, hintSide);
    }
    if (firstShownRow + shownRows < rows) {
        geometry.moreCardsBelow = Rect::make(
            geometry.panel.midX() - hintSide / 2,
            geometry.panel.maxY() - contentPadding + (contentPadding - hintSide) / 2, hintSide, hintSide);
    }

    // Only the rows that meet the visible rectangle are laid out: a panel of thousands of windows
    // costs what is on screen.
    const double firstVisibleRow = std::floor((visible.minY() - top) / rowPitch);
    // With `top` at 20, a pitch of 160 and a visible part from 200 to 500, the two quotients floor
    // to 1 and 3. Row 3 starts exactly at 500 and is later dropped by the intersection test.
    const double lastVisibleRow = std::floor((visible.maxY() - top) / rowPitch);
    // Clamped while still a double, because converting a negative value to std::size_t is
    // undefined. A visible part wholly above or below the shown rows makes both ends equal, and
    // the loop does not run.
    const std::size_t firstRow =
        std::size_t(std::clamp(firstVisibleRow, double(firstShownRow), double(firstShownRow + shownRows)));
    const std::size_t endRow =
        std::size_t(std::clamp(lastVisibleRow + 1, double(firstShownRow), double(firstShownRow + shownRows)));
    for (std::size_t row = firstRow; row < endRow; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t index = row * columns + column;
            // Indexes rise along a row, so the first one past the end finishes a short last row.
            if (index >= count) {
                break;
            }
            const Point origin{left + double(column) * (metrics.cardWidth + cardSpacing),
                               top + double(row) * rowPitch};
            // Still needed after the row range: the visible part may cut off columns, or lie in
            // the spacing beneath a row.
            if (!intersects(Rect{origin, {metrics.cardWidth, metrics.cardHeight}}, visible)) {
                continue;
            }
            geometry.cards.push_back(cardGeometry(viewModel, index, origin, metrics, measure));
        }
    }
}

// Fixes the icon at the left and, on the selected row, the return symbol at the right, then shares
// the space between them among title and subtitle.
LauncherRowGeometry rowGeometry(const LauncherItem& item, std::size_t index, bool selected, const Rect& row,
                                const OverlayTextMeasure& measure) {
    LauncherRowGeometry geometry;
    geometry.itemIndex = index;
    geometry.row = row;
    geometry.isSelected = selected;
    geometry.icon = Rect::make(row.minX() + 10, row.midY() - 12, 24, 24);
    double textEnd = row.maxX() - 10;
    if (selected) {
        geometry.returnSymbol =
            Rect::make(row.maxX() - 10 - symbolSideCaption, row.midY() - symbolSideCaption / 2,
                       symbolSideCaption, symbolSideCaption);
        // The text of the selected row ends earlier, so the same title may be shortened when
        // selected and whole when not.
        textEnd = geometry.returnSymbol->minX() - 10;
    }
    const double textStart = geometry.icon.maxX() + 10;
    double available = std::max(0.0, textEnd - textStart);
    const double titleWidth = measure(item.title, OverlayTextStyle::body);
    double titleGiven = std::min(titleWidth, available);
    if (item.subtitle) {
        // The gap of 10 before the subtitle is taken off first, so the two widths below share what
        // is really left.
        available = std::max(0.0, available - 10);
        const double subtitleWidth = measure(*item.subtitle, OverlayTextStyle::callout);
        // When both do not fit, the title gets what the subtitle leaves, but may claim at least
        // half. With 400 available, a title of 300 and a subtitle of 120 get 280 and 120; a title
        // of 300 and a subtitle of 250 get 200 each; a title of 100 and a subtitle of 350 get 100
        // and 300, since a short title never takes more than it needs.
        titleGiven = titleWidth + subtitleWidth <= available
                         ? titleWidth
                         : std::min(titleWidth, std::max(available - subtitleWidth, available / 2));
        const double subtitleGiven = std::min(subtitleWidth, available - titleGiven);
        geometry.subtitle =
            OverlayTextGeometry{Rect::make(textStart + titleGiven + 10, row.minY(), subtitleGiven, 40),
                                *item.subtitle, OverlayTextStyle::callout, OverlayTruncation::middle};
    }
    geometry.title = {Rect::make(textStart, row.minY(), titleGiven, 40), item.title, OverlayTextStyle::body,
                      OverlayTruncation::tail};
    return geometry;
}

LauncherListGeometry launcherGeometry(const LauncherOverlayPresentation& presentation,
                                      const std::string& hint, const Rect& content,
                                      const OverlayTextMeasure& measure) {
    LauncherListGeometry geometry;
    const std::size_t count = presentation.items.size();
    // An empty list still reserves the gap of 4 and the 72 of its message: 44 + 4 + 72 = 120
    // points.
    const double listHeight =
        launcherHeaderHeight + (count == 0 ? 4 + 72
                                           : double(count) * (SwitcherPanelMetrics::launcherRowHeight +
                                                              SwitcherPanelMetrics::launcherRowSpacing));
    geometry.list =
        Rect::make(content.minX() + (content.width() - launcherListWidth) / 2,
                   content.minY() + (content.height() - listHeight) / 2, launcherListWidth, listHeight);
    geometry.header =
        Rect::make(geometry.list.minX(), geometry.list.minY(), launcherListWidth, launcherHeaderHeight);
    const Rect& header = geometry.header;
    const double innerStart = header.minX() + 8;
    const double innerEnd = header.maxX() - 8;
    const double middle = header.midY();

    geometry.searchSymbol =
        Rect::make(innerStart, middle - symbolSideTitle3 / 2, symbolSideTitle3, symbolSideTitle3);

    // The hint is anchored to the right end, the pill to the hint and the query field to the pill,
    // so this order of computation matters.
    const double hintWidth = measure(hint, OverlayTextStyle::caption2);
    geometry.modeHint = {Rect::make(innerEnd - hintWidth, middle - 7, hintWidth, 14), hint,
                         OverlayTextStyle::caption2, OverlayTruncation::tail};
    const double modeWidth = measure(presentation.modeDisplayName, OverlayTextStyle::captionSemibold);
    // The pill is 8 wider than its name on either side and 20 high, which leaves 3 above and below
    // the 14 of the text.
    geometry.modePill =
        Rect::make(geometry.modeHint.frame.minX() - 10 - (modeWidth + 16), middle - 10, modeWidth + 16, 20);
    geometry.modeName = {
        Rect::make(geometry.modePill.minX() + 8, geometry.modePill.minY() + 3, modeWidth, 14),
        presentation.modeDisplayName, OverlayTextStyle::captionSemibold, OverlayTruncation::tail};

    // The query field ends where the flexible space (at least 12 points) and its spacings begin.
    const double fieldStart = geometry.searchSymbol.maxX() + 10;
    const double fieldEnd = geometry.modePill.minX() - 10 - 12 - 10;
    const double fieldWidth = std::max(0.0, fieldEnd - fieldStart);
    double cursor = fieldStart;
    if (!presentation.searchQuery.empty()) {
        // The 3 points held back are the caret's: a gap of 1 and a width of 2. The caret thus
        // stays inside the field while a long query is cut.
        const double queryWidth = std::min(measure(presentation.searchQuery, OverlayTextStyle::title3),
                                           std::max(0.0, fieldWidth - 3));
        geometry.query =
            OverlayTextGeometry{Rect::make(cursor, header.minY(), queryWidth, launcherHeaderHeight),
                                presentation.searchQuery, OverlayTextStyle::title3, OverlayTruncation::head};
        cursor += queryWidth;
    }
    // The caret is placed for an empty query too, just after the start of the field; the
    // placeholder then begins 4 points after it, 7 from the field's start.
    geometry.caret = Rect::make(cursor + 1, middle - 9, 2, 18);
    if (presentation.searchQuery.empty()) {
        const double start = geometry.caret.maxX() + 4;
        const double width = std::min(measure(presentation.searchPlaceholder, OverlayTextStyle::title3),
                                      std::max(0.0, fieldEnd - start));
        geometry.placeholder = OverlayTextGeometry{
            Rect::make(start, header.minY(), width, launcherHeaderHeight), presentation.searchPlaceholder,
            OverlayTextStyle::title3, OverlayTruncation::tail};
    }

    const double below = header.maxY() + 4;
    // Returns without rows, so `noMatches` and `rows` are never both filled.
    if (count == 0) {
        geometry.noMatches = Rect::make(geometry.list.minX(), below, launcherListWidth, 72);
        const std::string text = "No Matches";
        const double textWidth = measure(text, OverlayTextStyle::headline);
        const double total = symbolSideHeadline + 6 + textWidth;
        const double start = geometry.noMatches->midX() - total / 2;
        const double centre = geometry.noMatches->midY();
        geometry.noMatchesSymbol =
            Rect::make(start, centre - symbolSideHeadline / 2, symbolSideHeadline, symbolSideHeadline);
        geometry.noMatchesText = {Rect::make(start + symbolSideHeadline + 6, centre - 9, textWidth, 18), text,
                                  OverlayTextStyle::headline, OverlayTruncation::tail};
        return geometry;
    }
    for (std::size_t index = 0; index < count; ++index) {
        // The step of 44 and the height of 40 have to match the row metrics that went into the
        // list's height above, or the last row will not end at the bottom of the list.
        const Rect row = Rect::make(geometry.list.minX(), below + double(index) * 44, launcherListWidth, 40);
        // The index is compared as a signed number, so a negative selection marks no row.
        geometry.rows.push_back(rowGeometry(presentation.items[index], index,
                                            std::ptrdiff_t(index) == presentation.selectedIndex, row,
                                            measure));
    }
    return geometry;
}

} // namespace

// The smaller of the two scales makes both sides fit; small images are enlarged as well. 1600 x
// 900 in 200 x 150 gives min(0.125, 0.167) = 0.125, so 200 x 112.5 with 18.75 free above and
// below. A size without area yields an empty rectangle at the centre and avoids dividing by zero.
Rect aspectFitRect(Size size, const Rect& bounds) {
    if (size.width <= 0 || size.height <= 0) {
        return Rect::make(bounds.midX(), bounds.midY(), 0, 0);
    }
    const double scale = std::min(bounds.width() / size.width, bounds.height() / size.height);
    const double width = size.width * scale;
    const double height = size.height * scale;
    return Rect::make(bounds.midX() - width / 2, bounds.midY() - height / 2, width, height);
}

SwitcherOverlayGeometry switcherOverlayGeometry(const SwitcherOverlayViewModel& viewModel, Size panelSize,
                                                const OverlayTextMeasure& measure,
                                                const std::optional<Rect>& visible) {
    SwitcherOverlayGeometry geometry;
    geometry.panel = Rect{{0, 0}, panelSize};
    geometry.metrics = cardMetrics(viewModel.cardSize());
    const Rect content = Rect::make(contentPadding, contentPadding, panelSize.width - 2 * contentPadding,
                                    panelSize.height - 2 * contentPadding);
    // A launcher presentation wins even if the view model still lists windows, and `visible` plays
    // no part in it.
    if (viewModel.launcherPresentation()) {
        geometry.content = SwitcherOverlayGeometry::Content::launcher;
        geometry.launcher = launcherGeometry(*viewModel.launcherPresentation(), viewModel.launcherModeHint(),
                                             content, measure);
        return geometry;
    }
    const std::size_t count = viewModel.windows().size();
    if (count == 0) {
        geometry.content = SwitcherOverlayGeometry::Content::noWindows;
        const Rect frame = Rect::make(content.midX() - geometry.metrics.cardWidth / 2,
                                      content.midY() - geometry.metrics.cardHeight / 2,
                                      geometry.metrics.cardWidth, geometry.metrics.cardHeight);
        const std::string text = "No Windows Open";
        const double width = std::min(measure(text, OverlayTextStyle::headline), frame.width());
        geometry.noWindowsText =
            OverlayTextGeometry{Rect::make(frame.midX() - width / 2, frame.midY() - 9, width, 18), text,
                                OverlayTextStyle::headline, OverlayTruncation::tail};
        return geometry;
    }
    // The row style holds as long as the windows fit on one line: 9 windows with 6 columns become
    // a grid of two rows.
    const bool fitsOnOneLine = viewModel.columnCount() >= std::ptrdiff_t(count);
    geometry.content = viewModel.layoutStyle() == SwitcherOverlayLayoutStyle::row && fitsOnOneLine
                           ? SwitcherOverlayGeometry::Content::row
                           : SwitcherOverlayGeometry::Content::grid;
    addCards(geometry, viewModel, measure, visible.value_or(geometry.panel));
    return geometry;
}

} // namespace wendlo
