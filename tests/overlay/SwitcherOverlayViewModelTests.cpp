/*
 * Checks when a switcher view model tells its observers about a change, and what it stores either
 * way. The fixture subscribes before each test starts and collects the told properties in a list;
 * tests call setters, then compare that list, clearing it first when earlier steps have already
 * notified. Setters that compare stay silent on an equal value, but what counts as equal differs
 * by property.
 */
#include "overlay/SwitcherOverlayViewModel.h"
#include "support/FakeSwitcherServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using testing::makeWindow;
using Property = SwitcherOverlayViewModel::Property;

struct ViewModelFixture : ::testing::Test {
    SwitcherOverlayViewModel viewModel;
    std::vector<Property> told;
    // Declared last so that it is destroyed first: the callback writes to the list above through
    // this fixture, and must end before the list does.
    Subscription subscription = viewModel.observe([this](Property property) { told.push_back(property); });
};

TEST_F(ViewModelFixture, StartsWithTheInitialValues) {
    EXPECT_TRUE(viewModel.windows().empty());
    EXPECT_EQ(viewModel.selectedIndex(), 0);
    EXPECT_EQ(viewModel.layoutStyle(), SwitcherOverlayLayoutStyle::row);
    EXPECT_EQ(viewModel.cardSize(), SwitcherCardSize::medium);
    EXPECT_TRUE(viewModel.thumbnailsEnabled());
    EXPECT_EQ(viewModel.columnCount(), 1);
    EXPECT_FALSE(viewModel.launcherPresentation());
}

// Windows compare by what their cards show: a list that differs only elsewhere is stored silently.
TEST_F(ViewModelFixture, AWindowListIsToldWhenACardWouldShowSomethingElse) {
    const SwitchableWindow original = makeWindow(1, 10, "Safari", "Old title");
    viewModel.setWindows(shareSwitchableWindows({original}));
    told.clear();
    SwitchableWindow moved = original;
    moved.screenFrame = Rect::make(300, 200, 640, 480);
    moved.lastFocusedTimestamp = Date::fromSecondsSinceReferenceDate(1000);
    viewModel.setWindows(shareSwitchableWindows({moved}));
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(viewModel.windows().front().screenFrame, moved.screenFrame) << "stored all the same";

    const std::function<void(SwitchableWindow&)> changes[] = {
        [](SwitchableWindow& window) { window.windowTitle = "New title"; },
        [](SwitchableWindow& window) { window.owningApplicationName = "Safari Technology Preview"; },
        [](SwitchableWindow& window) { window.isMinimized = true; },
        [](SwitchableWindow& window) { window.owningProcessIdentifier = 11; },
        [](SwitchableWindow& window) { window.windowIdentifier = 2; },
    };
    for (const auto& change : changes) {
        // Back to the original before each change, so that each differs from the stored list in
        // one field only and must be told on its own account.
        viewModel.setWindows(shareSwitchableWindows({original}));
        told.clear();
        SwitchableWindow changed = original;
        change(changed);
        viewModel.setWindows(shareSwitchableWindows({changed}));
        EXPECT_THAT(told, ::testing::ElementsAre(Property::windows));
    }
    told.clear();
    // Both entries equal the stored one, so only the length differs.
    viewModel.setWindows(shareSwitchableWindows({original, original}));
    EXPECT_THAT(told, ::testing::ElementsAre(Property::windows)) << "a longer list";
}

// The list is shared with the session that made it, never changed: the same one again is no change.
TEST_F(ViewModelFixture, TheSameSharedListAgainIsSilentAndNoListReadsAsEmpty) {
    const SharedSwitchableWindows shown = shareSwitchableWindows({makeWindow(1, 10, "Safari", "Start Page")});
    viewModel.setWindows(shown);
    viewModel.setWindows(shown);
    EXPECT_THAT(told, ::testing::ElementsAre(Property::windows));
    // The address is compared: a copy with equal contents would fail here.
    EXPECT_EQ(&viewModel.windows(), shown.get()) << "kept, not copied";

    // Null is accepted and windows() still returns a list that can be read, so callers need no
    // null check.
    viewModel.setWindows(nullptr);
    EXPECT_TRUE(viewModel.windows().empty());
    told.clear();
    viewModel.setWindows(shareSwitchableWindows({}));
    EXPECT_TRUE(told.empty()) << "an empty list is drawn as no list";
}

TEST_F(ViewModelFixture, EqualValuesAreSilentWhileTheLauncherAndSingleThumbnailsAlwaysNotify) {
    // These are the initial values, so each setter has nothing new to tell.
    viewModel.setSelectedIndex(0);
    viewModel.setColumnCount(1);
    viewModel.setCardSize(SwitcherCardSize::medium);
    viewModel.setThumbnailsByWindowIdentifier({});
    EXPECT_TRUE(told.empty());

    // Told both times, even though there was no launcher presentation before and the value is
    // equal.
    viewModel.setLauncherPresentation(std::nullopt);
    viewModel.setLauncherPresentation(std::nullopt);
    const auto image = std::make_shared<Image>();
    viewModel.insertThumbnail(4, image);
    viewModel.insertThumbnail(4, image);
    EXPECT_THAT(told, ::testing::ElementsAre(Property::launcherPresentation, Property::launcherPresentation,
                                             Property::thumbnailsByWindowIdentifier,
                                             Property::thumbnailsByWindowIdentifier));
    told.clear();
    // Thumbnails compare by image identity: an equal-looking other image is a change.
    viewModel.setThumbnailsByWindowIdentifier({{4, image}});
    // Inserting the same image twice left one entry under 4, which this map equals.
    EXPECT_TRUE(told.empty());
    viewModel.setThumbnailsByWindowIdentifier({{4, std::make_shared<Image>()}});
    EXPECT_THAT(told, ::testing::ElementsAre(Property::thumbnailsByWindowIdentifier));
}

TEST_F(ViewModelFixture, AnIndexOutsideTheListSelectsNoWindow) {
    // Identifiers 1 and 2 sit at indices 0 and 1, so confusing the two would show in the table
    // below.
    viewModel.setWindows(shareSwitchableWindows({makeWindow(1, 10, "A", "a"), makeWindow(2, 10, "B", "b")}));
    const struct {
        std::ptrdiff_t index;
        std::optional<WindowIdentifier> selected;
    } rows[] = {{-1, std::nullopt}, {0, 1}, {1, 2}, {2, std::nullopt}, {7, std::nullopt}};
    for (const auto& row : rows) {
        viewModel.setSelectedIndex(row.index);
        // Null for a negative index and for one at or past the size, here 2, so it must be checked
        // before use.
        const SwitchableWindow* selected = viewModel.selectedWindow();
        EXPECT_EQ(selected ? std::optional(selected->windowIdentifier) : std::nullopt, row.selected)
            << row.index;
    }
}

} // namespace
} // namespace wendlo
