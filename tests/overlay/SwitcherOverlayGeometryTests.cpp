/*
 * Checks where the switcher panel and the launcher list put their parts, in points, with y growing
 * downwards from the panel's top left corner. The switcher tests fill a view model through
 * present(), which also computes the panel layout, then ask geometry() for the arrangement of the
 * two. The launcher tests do both in one call to launcher(). Text is measured by
 * fixedWidthMeasure, so the expected positions follow from sums of card sizes, gaps and padding.
 */
#include "overlay/OverlayTestSupport.h"
#include "overlay/SwitcherOverlayGeometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using testing::fixedWidthMeasure;
using testing::makeWindow;
using testing::windowsNumbered;
using Content = SwitcherOverlayGeometry::Content;

struct GeometryFixture : ::testing::Test {
    // Fills the view model as a presentation on a 1512-point screen would.
    void present(std::vector<SwitchableWindow> windows, std::ptrdiff_t selected,
                 SwitcherOverlayLayoutStyle style = SwitcherOverlayLayoutStyle::row,
                 SwitcherCardSize size = SwitcherCardSize::medium) {
        // 982 - 37 leaves the 945-point visible frame that the 5,000-card grid below is computed
        // for.
        const ScreenDescription screen = testing::screenOf(Rect::make(0, 0, 1512, 982), 37);
        // Must come before the windows are moved into the view model below, since their count is
        // read here.
        layout = switcherPanelLayout(std::ptrdiff_t(windows.size()), size, screen);
        viewModel.setLayoutStyle(style);
        viewModel.setCardSize(size);
        viewModel.setWindows(shareSwitchableWindows(std::move(windows)));
        viewModel.setSelectedIndex(selected);
        viewModel.setColumnCount(layout.columnCount);
    }
    // Needs present() first, because the panel size comes from the layout stored there. Without a
    // visible rectangle the panel's full set of rows is laid out; with one, rows outside it are
    // left out.
    SwitcherOverlayGeometry geometry(std::optional<Rect> visible = std::nullopt) const {
        return switcherOverlayGeometry(viewModel, layout.panelSize, fixedWidthMeasure, visible);
    }
    static std::vector<double> xs(const SwitcherOverlayGeometry& geometry) {
        std::vector<double> result;
        for (const WindowCardGeometry& card : geometry.cards) {
            result.push_back(card.card.minX());
        }
        return result;
    }

    SwitcherOverlayViewModel viewModel;
    SwitcherPanelLayout layout;
};

// Cards are 200 wide with 20 points of padding and 12 between them: 20, then 20 + 200 + 12 = 232,
// then 444. The panel is 444 + 200 + 20 = 664 wide and 20 + 157 + 20 = 197 high.
TEST_F(GeometryFixture, ThreeMediumCardsSitOnOneLineTwelvePointsApart) {
    present(windowsNumbered(3), 1);
    const SwitcherOverlayGeometry laidOut = geometry();
    EXPECT_EQ(laidOut.content, Content::row);
    EXPECT_THAT(xs(laidOut), ::testing::ElementsAre(20, 232, 444));
    const WindowCardGeometry& card = laidOut.cards[1];
    EXPECT_EQ(card.card, Rect::make(232, 20, 200, 157));
    EXPECT_EQ(card.previewArea, Rect::make(242, 30, 180, 113));
    EXPECT_EQ(card.preview, Rect::make(332 - 42.5, 86.5 - 42.5, 85, 85)); // the icon, centred
    EXPECT_FALSE(card.badge);
    EXPECT_EQ(card.titleLine, Rect::make(242, 151, 180, 16));
    EXPECT_TRUE(card.isSelected);
    EXPECT_FALSE(laidOut.cards[0].isSelected);
    // The arrangement plus its padding is exactly the panel.
    EXPECT_EQ(laidOut.cards.back().card.maxX() + 20, layout.panelSize.width);
    EXPECT_EQ(card.card.maxY() + 20, layout.panelSize.height);
}

TEST_F(GeometryFixture, RowStyleWrapsIntoTheGridWhenTheWindowsDoNotFit) {
    // In one line ten cards would need 10 * 200 + 9 * 12 + 40 = 2148 points, more than the
    // screen's 1512, so the row style gives a grid here.
    present(windowsNumbered(10), 0);
    const SwitcherOverlayGeometry laidOut = geometry();
    EXPECT_EQ(laidOut.content, Content::grid);
    ASSERT_EQ(laidOut.cards.size(), 10u);
    // Two rows of five.
    EXPECT_EQ(laidOut.cards[5].card.origin, (Point{20, 20 + 157 + 12}));
    EXPECT_EQ(laidOut.cards[9].card.maxY() + 20, layout.panelSize.height);

    // The grid style stays a grid even when one line holds all the cards, at the same left edges a
    // row would give them.
    present(windowsNumbered(2), 0, SwitcherOverlayLayoutStyle::grid);
    const SwitcherOverlayGeometry grid = geometry();
    EXPECT_EQ(grid.content, Content::grid);
    EXPECT_THAT(xs(grid), ::testing::ElementsAre(20, 232));
}

TEST_F(GeometryFixture, AThumbnailIsFittedAndCarriesTheOverhangingBadge) {
    present(windowsNumbered(1), 0);
    // Stored under window identifier 1. The image is twice as wide as the 180 by 113 area, so the
    // width decides: scaled by half it becomes 180 by 56.5, centred on y 86.5.
    viewModel.insertThumbnail(1, testing::solidImage({360, 113}, 1, 2, 3));
    // A copy, since the geometry returned here is a temporary and a reference to its first card
    // would dangle after this statement.
    const WindowCardGeometry card = geometry().cards.front();
    EXPECT_TRUE(card.hasThumbnail);
    EXPECT_EQ(card.preview, Rect::make(30, 30 + 56.5 - 28.25, 180, 56.5));
    // Placed by the corner of the preview area, not of the fitted image: its right and lower edges
    // lie 4 points beyond 210 and 143.
    EXPECT_EQ(card.badge, Rect::make(30 + 180 - 26 + 4, 30 + 113 - 26 + 4, 26, 26));

    viewModel.setThumbnailsEnabled(false);
    const WindowCardGeometry iconOnly = geometry().cards.front();
    EXPECT_FALSE(iconOnly.hasThumbnail);
    EXPECT_FALSE(iconOnly.badge);
    EXPECT_EQ(iconOnly.preview.size, (Size{85, 85}));
}

TEST_F(GeometryFixture, MinimisedAndUntitledWindowsShowTheirMarks) {
    // The first window's empty title falls back to the application's name, whose five characters
    // measure 30 points.
    present({makeWindow(1, 10, "Notes", "", true), makeWindow(2, 10, "Notes", "Shopping")}, 5);
    const SwitcherOverlayGeometry laidOut = geometry();
    const WindowCardGeometry& minimised = laidOut.cards[0];
    EXPECT_EQ(minimised.title.text, "Notes");
    EXPECT_DOUBLE_EQ(minimised.previewOpacity, 0.55);
    ASSERT_TRUE(minimised.minimizedSymbol);
    // Symbol, 4 points, then the 30-point title, centred as one line in the 180-point title line.
    EXPECT_DOUBLE_EQ(minimised.minimizedSymbol->minX(), 30 + (180 - 11 - 4 - 30) / 2.0);
    EXPECT_DOUBLE_EQ(minimised.title.frame.minX(), minimised.minimizedSymbol->maxX() + 4);
    EXPECT_FALSE(laidOut.cards[1].minimizedSymbol);
    EXPECT_DOUBLE_EQ(laidOut.cards[1].previewOpacity, 1.0);
    // Index 5 of two windows: nothing highlighted.
    EXPECT_FALSE(minimised.isSelected);
    EXPECT_FALSE(laidOut.cards[1].isSelected);
}

// The panel keeps the size of one medium card with its padding, 240 by 197, so the text's centre
// is at 120 and 98.5.
TEST_F(GeometryFixture, NoWindowsCentresTheTextInOneCardsFrame) {
    present({}, 0);
    const SwitcherOverlayGeometry laidOut = geometry();
    EXPECT_EQ(laidOut.content, Content::noWindows);
    ASSERT_TRUE(laidOut.noWindowsText);
    EXPECT_EQ(laidOut.noWindowsText->text, "No Windows Open");
    EXPECT_DOUBLE_EQ(laidOut.noWindowsText->frame.midX(), 120);
    EXPECT_DOUBLE_EQ(laidOut.noWindowsText->frame.midY(), 98.5);
}

// 5,000 medium cards: 834 rows of 6, of which the panel on a 945-point visible frame shows 4.
TEST_F(GeometryFixture, AGridTallerThanThePanelShowsItsRowsFromTheFirstVisibleOne) {
    // Six columns take 6 * 200 + 5 * 12 + 40 = 1300 points and four rows 4 * 157 + 3 * 12 + 40 =
    // 704, which gives the marks below their centre at 650.
    present(windowsNumbered(5000), 0);
    ASSERT_EQ(layout.columnCount, 6);
    ASSERT_EQ(layout.visibleRowCount, 4);
    // The last row that can come first is 834 - 4 = 830. Its first card is 830 * 6 = 4980, which
    // leaves 20 cards; a larger row such as 9000 gives the same view.
    const struct {
        const char* name;
        std::ptrdiff_t firstRow;
        std::size_t firstIndex, count;
        bool above, below;
    } rows[] = {
        {"the top", 0, 0, 24, false, true},
        {"the middle", 400, 2400, 24, true, true},
        {"the end: the last row holds two", 830, 4980, 20, true, false},
        {"past the end: the last rows", 9000, 4980, 20, true, false},
    };
    for (const auto& row : rows) {
        viewModel.setFirstVisibleRow(row.firstRow);
        const SwitcherOverlayGeometry laidOut = geometry();
        ASSERT_EQ(laidOut.cards.size(), row.count) << row.name;
        EXPECT_EQ(laidOut.cards.front().windowIndex, row.firstIndex) << row.name;
        EXPECT_EQ(laidOut.cards.front().card.origin, (Point{20, 20})) << row.name;
        EXPECT_EQ(laidOut.cards.back().card.maxY() + 20, layout.panelSize.height) << row.name;
        // Centred in the padding beyond each cut edge.
        EXPECT_EQ(laidOut.moreCardsAbove.has_value(), row.above) << row.name;
        EXPECT_EQ(laidOut.moreCardsBelow.has_value(), row.below) << row.name;
        if (laidOut.moreCardsBelow) {
            EXPECT_EQ(*laidOut.moreCardsBelow, Rect::make(650 - 6, 704 - 16, 12, 12)) << row.name;
        }
        if (laidOut.moreCardsAbove) {
            EXPECT_EQ(*laidOut.moreCardsAbove, Rect::make(650 - 6, 4, 12, 12)) << row.name;
        }
    }

    // A visible part of the panel limits the cards further.
    viewModel.setFirstVisibleRow(400);
    // Rows start at 20 and 189, the next at 358, below the cut at 200. Two rows remain, the second
    // although only its top is visible: 12 cards, from 2400 to 2411.
    const SwitcherOverlayGeometry topHalf = geometry(Rect::make(0, 0, layout.panelSize.width, 200));
    ASSERT_EQ(topHalf.cards.size(), 12u);
    EXPECT_EQ(topHalf.cards.back().windowIndex, 2411u);
}

struct LauncherGeometryFixture : ::testing::Test {
    // The list is returned by value, because the geometry it is taken from ends with this call.
    LauncherListGeometry launcher(const LauncherOverlayPresentation& presentation) {
        viewModel.setLauncherPresentation(presentation);
        const SwitcherOverlayGeometry geometry = switcherOverlayGeometry(
            viewModel, launcherPanelSize(presentation.items.size()), fixedWidthMeasure);
        EXPECT_EQ(geometry.content, Content::launcher);
        return *geometry.launcher;
    }
    static LauncherOverlayPresentation withItems(std::size_t count, std::ptrdiff_t selected,
                                                 std::string query = "fl") {
        LauncherOverlayPresentation presentation{"Windows", "Search windows", std::move(query), {}, selected};
        for (std::size_t index = 0; index < count; ++index) {
            presentation.items.push_back(
                {"id" + std::to_string(index), "Title " + std::to_string(index), "Safari", nullptr});
        }
        return presentation;
    }
    SwitcherOverlayViewModel viewModel;
};

TEST_F(LauncherGeometryFixture, RowsStackUnderTheHeaderAndOnlyTheSelectedOneHasTheReturnMark) {
    const LauncherListGeometry geometry = launcher(withItems(3, 1));
    EXPECT_EQ(geometry.list.width(), 600);
    EXPECT_EQ(geometry.header.height(), 44);
    ASSERT_EQ(geometry.rows.size(), 3u);
    EXPECT_EQ(geometry.rows[0].row.minY(), geometry.header.maxY() + 4);
    EXPECT_EQ(geometry.rows[1].row.minY() - geometry.rows[0].row.minY(), 44);
    EXPECT_EQ(geometry.rows[2].row.height(), 40);
    EXPECT_EQ(geometry.rows[0].icon,
              Rect::make(geometry.list.minX() + 10, geometry.rows[0].row.midY() - 12, 24, 24));
    EXPECT_FALSE(geometry.rows[0].returnSymbol);
    EXPECT_TRUE(geometry.rows[1].returnSymbol);
    EXPECT_FALSE(geometry.rows[2].returnSymbol);
    EXPECT_TRUE(geometry.rows[1].isSelected);
    ASSERT_TRUE(geometry.rows[1].subtitle);
    EXPECT_EQ(geometry.rows[1].subtitle->truncation, OverlayTruncation::middle);
    EXPECT_FALSE(geometry.noMatches);
}

TEST_F(LauncherGeometryFixture, TheModeHintNamesTheDesktopsKeysBesideTheModePill) {
    EXPECT_EQ(launcher(withItems(1, 0)).modeHint.text, "\u2325\u2423 mode");
    viewModel.setLauncherModeHint("Alt+Space mode");
    const LauncherListGeometry geometry = launcher(withItems(1, 0));
    EXPECT_EQ(geometry.modeHint.text, "Alt+Space mode");
    // Laid out from the right edge: the hint ends 8 points inside the header and the pill 10
    // points before the hint, so a longer hint moves the pill left.
    EXPECT_EQ(geometry.modeHint.frame.maxX(), geometry.header.maxX() - 8);
    EXPECT_EQ(geometry.modePill.maxX(), geometry.modeHint.frame.minX() - 10);
}

TEST_F(LauncherGeometryFixture, NoItemsShowNoMatchesInASeventyTwoPointArea) {
    const LauncherListGeometry geometry = launcher(withItems(0, 0));
    ASSERT_TRUE(geometry.noMatches);
    EXPECT_EQ(geometry.noMatches->size, (Size{600, 72}));
    EXPECT_EQ(geometry.noMatchesText.text, "No Matches");
    EXPECT_TRUE(geometry.rows.empty());
    // Header, spacing and the area fill the 120 points inside the panel's padding.
    EXPECT_EQ(geometry.list, Rect::make(20, 20, 600, 120));
}

TEST_F(LauncherGeometryFixture, ALongQueryIsCutAtItsHeadAndAnEmptyOneShowsCaretThenPlaceholder) {
    // 203 characters at 6 points each are far wider than the 600-point list. Cutting the head
    // keeps the end in view, where the caret stands.
    const LauncherListGeometry longQuery = launcher(withItems(1, 0, std::string(200, 'q') + "END"));
    ASSERT_TRUE(longQuery.query);
    EXPECT_EQ(longQuery.query->truncation, OverlayTruncation::head);
    EXPECT_LT(longQuery.query->frame.maxX(), longQuery.modePill.minX() - 12);
    EXPECT_DOUBLE_EQ(longQuery.caret.minX(), longQuery.query->frame.maxX() + 1);
    EXPECT_FALSE(longQuery.placeholder);

    const LauncherListGeometry empty = launcher(withItems(1, 0, ""));
    EXPECT_FALSE(empty.query);
    ASSERT_TRUE(empty.placeholder);
    // Text would start 10 points after the search symbol, and the caret keeps its 1-point distance
    // from there. Being 2 wide, it puts the placeholder 10 + 1 + 2 + 4 = 17 points after the
    // symbol.
    EXPECT_DOUBLE_EQ(empty.caret.minX(), empty.searchSymbol.maxX() + 10 + 1);
    EXPECT_DOUBLE_EQ(empty.placeholder->frame.minX(), empty.caret.maxX() + 4);
    EXPECT_EQ(empty.caret.size, (Size{2, 18}));
}

} // namespace
} // namespace wendlo
