/*
 * Pins down the geometry of the switcher and launcher overlays with tables of inputs and expected
 * results. The card metrics for a size feed the panel layout, which turns a window count and a
 * screen into columns, rows and a panel size; a further function picks the first row to show when
 * not all rows fit. The cases include empty lists, an unknown screen and screens too small for a
 * single card.
 */
#include "overlay/SwitcherOverlayCardMetrics.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

TEST(CardMetrics, EachSizeHasItsDimensionsWithHalvesRoundedAwayFromZero) {
    struct Row {
        SwitcherCardSize size;
        SwitcherOverlayCardMetrics expected;
    };
    // Small: 140 x 0.625 = 87.5 -> 88; medium: 180 x 0.625 = 112.5 -> 113.
    const Row rows[] = {
        {SwitcherCardSize::small, {160, 132, 140, 88, 66, 22}},
        {SwitcherCardSize::medium, {200, 157, 180, 113, 85, 26}},
        {SwitcherCardSize::large, {260, 194, 240, 150, 113, 30}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(cardMetrics(row.size), row.expected) << storedValue(row.size);
    }
}

// The expected panels are cards with gaps of 12 between them plus 40 in each direction: five
// medium columns take 5 x 200 + 4 x 12 + 40 = 1088. Columns are evened out after the row count is
// known: eleven small cards with nine to a line need two rows, and eleven over two rows gives six
// columns.
TEST(SwitcherPanelLayout, ColumnsAndPanelSizeFollowTheScreen) {
    struct Row {
        const char* name;
        std::ptrdiff_t windows;
        SwitcherCardSize size;
        // Empty stands for a screen that is not known.
        std::optional<Size> visibleFrame;
        std::ptrdiff_t columns;
        std::ptrdiff_t rows;
        // Rows on show at once, at least one; the panel's height follows this number and not the
        // full row count.
        std::ptrdiff_t visibleRows;
        Size panel;
    };
    const Row rows[] = {
        // Six fit on a line: two rows of five rather than six and four.
        {"ten windows on a 1512-point screen",
         10,
         SwitcherCardSize::medium,
         Size{1512, 875},
         5,
         2,
         2,
         {1088, 366}},
        {"three windows fit on one line", 3, SwitcherCardSize::medium, Size{1512, 875}, 3, 1, 1, {664, 197}},
        {"no windows still take one card", 0, SwitcherCardSize::medium, Size{1512, 875}, 1, 1, 1, {240, 197}},
        {"no screen known: 1124 points, rows unlimited",
         30,
         SwitcherCardSize::medium,
         std::nullopt,
         5,
         6,
         6,
         {1088, 6 * 157 + 5 * 12 + 40}},
        {"ten small cards where nine fit: two rows of five",
         10,
         SwitcherCardSize::small,
         Size{1920, 1053},
         5,
         2,
         2,
         {888, 316}},
        {"eleven small cards: six and five",
         11,
         SwitcherCardSize::small,
         Size{1920, 1053},
         6,
         2,
         2,
         {1060, 316}},
        // 0.9 x 1053 - 40 + 12 = 919.7 points hold six rows of 132 + 12.
        {"sixty small cards on a 1080-pixel screen",
         60,
         SwitcherCardSize::small,
         Size{1920, 1053},
         9,
         7,
         6,
         {1576, 6 * 132 + 5 * 12 + 40}},
        {"five hundred medium cards",
         500,
         SwitcherCardSize::medium,
         Size{1920, 1053},
         8,
         63,
         5,
         {8 * 200 + 7 * 12 + 40, 5 * 157 + 4 * 12 + 40}},
        {"rows beyond a 1440-point screen",
         25,
         SwitcherCardSize::large,
         Size{1440, 875},
         4,
         7,
         3,
         {1116, 3 * 194 + 2 * 12 + 40}},
        {"a screen narrower than one card",
         4,
         SwitcherCardSize::large,
         Size{200, 875},
         1,
         4,
         3,
         {300, 3 * 194 + 2 * 12 + 40}},
        {"a screen lower than one card", 4, SwitcherCardSize::large, Size{1440, 150}, 4, 1, 1, {1116, 234}},
    };
    for (const Row& row : rows) {
        std::optional<ScreenDescription> screen;
        // The full frame is 27 points taller than the visible one, so a layout computed from the
        // wrong rectangle would see a different height.
        if (row.visibleFrame) {
            screen =
                ScreenDescription{Rect::make(0, 0, row.visibleFrame->width, row.visibleFrame->height + 27),
                                  Rect::make(0, 27, row.visibleFrame->width, row.visibleFrame->height), 2};
        }
        const SwitcherPanelLayout layout = switcherPanelLayout(row.windows, row.size, screen);
        EXPECT_EQ(layout.columnCount, row.columns) << row.name;
        EXPECT_EQ(layout.rowCount, row.rows) << row.name;
        EXPECT_EQ(layout.visibleRowCount, row.visibleRows) << row.name;
        EXPECT_EQ(layout.panelSize, row.panel) << row.name;
    }
}

// The view moves no further than needed. With five rows shown from row 0, selecting row 4 must
// also reveal row 5, so the first row becomes 5 - 4 = 1. At the end it is capped at 63 - 5 = 58.
// With two rows shown there is no space for both neighbours, and the selection alone decides.
TEST(SwitcherPanelLayout, TheShownRowsKeepTheSelectionAndItsNeighboursInView) {
    struct Row {
        const char* name;
        // The table rows below fill these by position, so their order must not change.
        std::ptrdiff_t selectedRow, currentFirstRow, visibleRows, rows, expected;
    };
    const Row rows[] = {
        {"everything fits", 3, 0, 5, 5, 0},
        {"selection in the middle: nothing moves", 2, 0, 5, 63, 0},
        {"onto the last row shown: one row further", 4, 0, 5, 63, 1},
        {"a jump to the end shows the end", 62, 0, 5, 63, 58},
        {"wrapped back to the start", 0, 58, 5, 63, 0},
        {"upwards keeps the row above", 58, 58, 5, 63, 57},
        {"the first row has nothing above", 0, 0, 5, 63, 0},
        {"two rows shown: only the selection's", 5, 0, 2, 10, 4},
        {"one row shown", 7, 2, 1, 10, 7},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(switcherFirstVisibleRow(row.selectedRow, row.currentFirstRow, row.visibleRows, row.rows),
                  row.expected)
            << row.name;
    }
}

// From one item on the height is 88 + 44 for each item: 132 for one, 440 for eight. An empty list
// has its own height of 160, taller than a single item.
TEST(SwitcherPanelLayout, TheLauncherGrowsFortyFourPointsAnItem) {
    EXPECT_EQ(launcherPanelSize(0), (Size{640, 160}));
    EXPECT_EQ(launcherPanelSize(1), (Size{640, 132}));
    EXPECT_EQ(launcherPanelSize(8), (Size{640, 440}));
}

} // namespace
} // namespace wendlo
