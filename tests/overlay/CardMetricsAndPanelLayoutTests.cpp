/*
 * Pins down the arithmetic behind card sizes, the switcher's grid and the launcher's height. The
 * functions under test take plain values and return plain values, so the cases are tables and need
 * no window or Qt application.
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

TEST(SwitcherPanelLayout, ColumnsAndPanelSizeFollowTheScreen) {
    struct Row {
        const char* name;
        std::ptrdiff_t windows;
        SwitcherCardSize size;
        std::optional<double> visibleWidth;
        std::ptrdiff_t columns;
        Size panel;
    };
    // First row: six cards of 200 with five gaps of 12 and 40 of padding make 1300, and two lines
    // of 157 with one gap and the padding make 366. Seven cards would need exactly 1512, so the
    // panel does not use the full screen width.
    const Row rows[] = {
        {"ten windows on a 1512-point screen", 10, SwitcherCardSize::medium, 1512, 6, {1300, 366}},
        {"three windows fit on one line", 3, SwitcherCardSize::medium, 1512, 3, {664, 197}},
        {"no windows still take one card", 0, SwitcherCardSize::medium, 1512, 1, {240, 197}},
        {"no screen known: 1124 points", 10, SwitcherCardSize::medium, std::nullopt, 5, {1088, 366}},
        {"rows run past a 1440-point screen", 25, SwitcherCardSize::large, 1440, 4, {1116, 1470}},
        {"a screen narrower than one card", 4, SwitcherCardSize::large, 200, 1, {300, 4 * 194 + 3 * 12 + 40}},
    };
    for (const Row& row : rows) {
        std::optional<ScreenDescription> screen;
        // Without a width the screen stays empty, which selects the fallback width.
        if (row.visibleWidth) {
            screen = ScreenDescription{Rect::make(0, 0, *row.visibleWidth, 900),
                                       Rect::make(0, 25, *row.visibleWidth, 875), 2};
        }
        const SwitcherPanelLayout layout = switcherPanelLayout(row.windows, row.size, screen);
        EXPECT_EQ(layout.columnCount, row.columns) << row.name;
        EXPECT_EQ(layout.panelSize, row.panel) << row.name;
    }
}

// From one item on, the height is 88 + 44 per item: 132 for one, 440 for eight. An empty list is
// taller than one row, at 160.
TEST(SwitcherPanelLayout, TheLauncherGrowsFortyFourPointsAnItem) {
    EXPECT_EQ(launcherPanelSize(0), (Size{640, 160}));
    EXPECT_EQ(launcherPanelSize(1), (Size{640, 132}));
    EXPECT_EQ(launcherPanelSize(8), (Size{640, 440}));
}

} // namespace
} // namespace wendlo
