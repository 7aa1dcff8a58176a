/*
 * Checks how WindowLauncherMode turns enumerated windows into launcher items, ranks them against a
 * query and activates the chosen one. The fakes supply the windows, their recency order and the
 * activation target, while the simulated session supplies running applications, the alert sound
 * and the log. An empty query takes a new listing, and typed queries search the listing already
 * held, so tests that change the fakes ask with an empty query again before they look at the
 * result.
 */
#include "launcher/WindowLauncherMode.h"
#include "support/FakeSwitcherServices.h"
#include "support/SimulatedSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;
using testing::makeWindow;

// Reduces items to their identifiers, so that a test can compare order without spelling out titles
// and icons.
std::vector<std::string> identifiers(const std::vector<LauncherItem>& items) {
    std::vector<std::string> result;
    for (const LauncherItem& item : items) {
        result.push_back(item.identifier);
    }
    return result;
}

class WindowLauncherModeTest : public ::testing::Test {
protected:
    WindowLauncherModeTest() {
        browserIcon = std::make_shared<const Image>(Image{"browser", {16, 16}, {}});
        // Only process 10 is registered as running. Processes 20 and 30 own windows but have no
        // application here, which gives the case of an item without an icon.
        session.desktop->addApplication(
            {.processIdentifier = 10, .localizedName = "Safari", .icon = browserIcon});
        enumeration->windows = {makeWindow(4711, 10, "Safari", "Start Page"),
                                makeWindow(12, 20, "Notes", "Café Menu"), makeWindow(13, 20, "Notes", ""),
                                makeWindow(14, 30, "Mail", "Inbox")};
        // Window 14 is left out on purpose of the order, so a listing has to place a window of
        // unknown recency, and it comes last.
        recency->recencyOrder = {13, 12, 4711};
    }

    testing::SimulatedSession session;
    ImageReference browserIcon;
    std::shared_ptr<testing::FakeWindowEnumerationService> enumeration =
        std::make_shared<testing::FakeWindowEnumerationService>();
    std::shared_ptr<testing::FakeRecencyOrdering> recency = std::make_shared<testing::FakeRecencyOrdering>();
    std::shared_ptr<testing::FakeWindowActivationService> activation =
        std::make_shared<testing::FakeWindowActivationService>();
    WindowLauncherMode mode{enumeration, recency, activation, session.workspace, session.alertSound};
};

TEST_F(WindowLauncherModeTest, TheEmptyQueryListsEveryWindowMostRecentlyUsedFirst) {
    const auto items = mode.items("");
    EXPECT_THAT(identifiers(items), ElementsAre("window-13", "window-12", "window-4711", "window-14"));
    EXPECT_EQ(mode.displayName(), "Windows");
    EXPECT_EQ(mode.searchPlaceholder(), "Search windows");
}

TEST_F(WindowLauncherModeTest, ItemsCarryTitleApplicationAndItsIcon) {
    const auto items = mode.items("");
    // An untitled window shows its application's name as its title.
    EXPECT_EQ(items[0], (LauncherItem{"window-13", "Notes", "Notes", {}}));
    // The expected item has no icon although the listed one carries the browser's, so comparing
    // items leaves the icon out. That is why icons are checked separately.
    EXPECT_EQ(items[2], (LauncherItem{"window-4711", "Start Page", "Safari", {}}));
    EXPECT_EQ(items[2].icon, browserIcon);
    // No running application for the process: no icon.
    EXPECT_EQ(items[0].icon, nullptr);
}

TEST_F(WindowLauncherModeTest, CaseAndAccentsAreIgnoredAndTheBestMatchComesFirst) {
    mode.items("");
    // "Notes Café Menu": "cafe" begins the word at offset 6; "Notes " alone has no "c".
    const auto items = mode.items("CAFE");
    EXPECT_THAT(identifiers(items), ElementsAre("window-12"));
    // "Safari Start Page" begins with the letter, so window 4711 overtakes two windows used more
    // recently. "Mail Inbox" has no "s" and drops out.
    EXPECT_THAT(identifiers(mode.items("s")),
                ElementsAre("window-4711", "window-13", "window-12")); // prefix, then equal subsequences
}

TEST_F(WindowLauncherModeTest, EqualScoresKeepTheirRecencyOrder) {
    enumeration->windows = {makeWindow(1, 30, "Mail", "Inbox"), makeWindow(2, 30, "Mail", "Draft"),
                            makeWindow(3, 30, "Mail", "Sent!")};
    recency->recencyOrder = {2, 3, 1};
    mode.items("");
    EXPECT_THAT(identifiers(mode.items("mail")), ElementsAre("window-2", "window-3", "window-1"));
    recency->recencyOrder = {3, 1, 2};
    // Takes a new listing. Without it the typed query would search the old one, still in the order
    // 2, 3, 1.
    mode.items("");
    EXPECT_THAT(identifiers(mode.items("mail")), ElementsAre("window-3", "window-1", "window-2"));
}

// The window added after the first listing stays unseen while text is typed, so the spaces still
// give four items. The next empty query enumerates again and gives five.
TEST_F(WindowLauncherModeTest, TypingReusesTheListedWindowsUntilTheQueryIsEmptyAgain) {
    mode.items("");
    enumeration->windows.push_back(makeWindow(15, 30, "Mail", "Drafts"));
    mode.items("m");
    // Only spaces score like the empty query, but they are typed text: no new listing.
    const auto spaced = mode.items("  ");
    EXPECT_EQ(enumeration->callCount, 1);
    EXPECT_EQ(spaced.size(), 4u);

    const auto refreshed = mode.items("");
    EXPECT_EQ(enumeration->callCount, 2);
    EXPECT_EQ(refreshed.size(), 5u);
}

// A typed query normally reuses a listing, but the first one has none to reuse and must enumerate
// once.
TEST_F(WindowLauncherModeTest, NothingListedYetListsEvenForATypedQuery) {
    EXPECT_THAT(identifiers(mode.items("inbox")), ElementsAre("window-14"));
    EXPECT_EQ(enumeration->callCount, 1);
}

TEST_F(WindowLauncherModeTest, ActivatingAListedItemActivatesItsWindow) {
    const auto items = mode.items("start");
    mode.activateItem(items.at(0));
    ASSERT_EQ(activation->activated.size(), 1u);
    EXPECT_EQ(activation->activated[0].windowIdentifier, 4711u);
    EXPECT_EQ(session.desktop->beepCount(), 0);
}

// No listed window has this identifier, so the request ends in one beep and one error entry and
// never reaches the activation service.
TEST_F(WindowLauncherModeTest, AStaleItemIsRefusedWithTheAlertSound) {
    mode.items("");
    mode.activateItem({"window-999", "Gone", "Nowhere", {}});
    EXPECT_TRUE(activation->activated.empty());
    EXPECT_EQ(session.desktop->beepCount(), 1);
    EXPECT_TRUE(session.log->contains(LogCategory::launcher, LogLevel::error,
                                      "launcher window item is stale; nothing activated"));
}

// The query finds the item of the second window, but activation looks the window up by identifier,
// and both are "window-7". The lookup stops at the earlier one, so "First" is activated.
TEST_F(WindowLauncherModeTest, OfTwoWindowsWithOneIdentifierTheEarlierWins) {
    enumeration->windows = {makeWindow(7, 10, "Safari", "First"), makeWindow(7, 10, "Safari", "Second")};
    recency->recencyOrder = {};
    const auto items = mode.items("second");
    mode.activateItem(items.at(0));
    ASSERT_EQ(activation->activated.size(), 1u);
    EXPECT_EQ(activation->activated[0].windowTitle, "First");
}

} // namespace
} // namespace wendlo
