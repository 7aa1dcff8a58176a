/*
 * Drives a LauncherSessionCoordinator through whole sessions, from opening and typing to moving,
 * switching modes and committing, with two fake modes and a recording presenter in place of the
 * real ones. The fakes and the presenter append to one shared list of events, so a test can check
 * the order between showing, dismissing and activating. What a mode was asked is kept apart in its
 * own list of queries, which shows when the coordinator fetched items again and when it worked
 * from those it had. Several tests clear the events after the setup steps so that just the step
 * under test remains.
 */
#include "launcher/LauncherSessionCoordinator.h"
#include "support/FakeSwitcherServices.h"
#include "support/SimulatedSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;

// A mode that answers a fixed number of items for every query and records what it was asked, into a
// call list it may share with the presenter so that the order of events shows.
class FakeLauncherMode final : public LauncherMode {
public:
    // Keeps a reference to the caller's list, so that list has to outlive the mode.
    FakeLauncherMode(std::string name, std::vector<std::string>& events)
        : name_(std::move(name)), events_(events) {}

    // Read anew on each request for items, so a test sets it before the call that makes the
    // coordinator ask.
    std::size_t itemCount = 3;
    // One entry per request, including requests with an empty query; its length tells how often
    // the mode was asked.
    std::vector<std::string> queries;
    std::vector<LauncherItem> activated;

    std::string displayName() const override { return name_; }
    std::string searchPlaceholder() const override { return "Search " + name_; }
    // Ignores the query apart from recording it. Identifiers carry the mode's name and the
    // position, so "Windows-2" proves both which mode supplied an item and which row it came from.
    std::vector<LauncherItem> items(const std::string& query) override {
        queries.push_back(query);
        std::vector<LauncherItem> items;
        for (std::size_t index = 0; index < itemCount; ++index) {
            items.push_back(
                {name_ + "-" + std::to_string(index), "Item " + std::to_string(index), std::nullopt, {}});
        }
        return items;
    }
    void activateItem(const LauncherItem& item) override {
        events_.push_back("activate " + item.identifier);
        activated.push_back(item);
    }

private:
    std::string name_;
    std::vector<std::string>& events_;
};

// Forwards to the recording presenter and copies just the presentations and dismissals into the
// shared events. Selection updates stay out of that list, so an empty list does not by itself
// prove that the selection stood still.
class EventRecordingPresenter final : public SwitcherOverlayPresenting {
public:
    explicit EventRecordingPresenter(std::vector<std::string>& events) : events_(events) {}
    testing::RecordingOverlayPresenter recorded;

    bool isPresented() const override { return recorded.isPresented(); }
    void presentSwitcher(SharedSwitchableWindows windows, std::ptrdiff_t index) override {
        recorded.presentSwitcher(std::move(windows), index);
    }
    void updateSelection(std::ptrdiff_t index) override { recorded.updateSelection(index); }
    void presentLauncher(const LauncherOverlayPresentation& presentation) override {
        recorded.presentLauncher(presentation);
        // The text is the one the inner recorder has just added, so the forwarding call has to
        // come first.
        events_.push_back(recorded.calls.back());
    }
    void dismiss() override {
        recorded.dismiss();
        events_.push_back("dismiss");
    }

private:
    std::vector<std::string>& events_;
};

class LauncherSessionCoordinatorTest : public ::testing::Test {
protected:
    testing::SimulatedSession session;
    // Declared ahead of the modes and the presenter because members are initialised in this order
    // and destroyed in reverse, and those objects hold references to this list.
    std::vector<std::string> events;
    std::shared_ptr<FakeLauncherMode> windows = std::make_shared<FakeLauncherMode>("Windows", events);
    std::shared_ptr<FakeLauncherMode> applications =
        std::make_shared<FakeLauncherMode>("Applications", events);
    std::shared_ptr<EventRecordingPresenter> presenter = std::make_shared<EventRecordingPresenter>(events);
    LauncherSessionCoordinator coordinator{windows, applications, presenter};

    // Dereferences without a check, so a test may call it only after the launcher has been
    // presented.
    const LauncherOverlayPresentation& shown() const { return *presenter->recorded.presentedLauncher; }
};

TEST_F(LauncherSessionCoordinatorTest, BeginningShowsAtMostEightRowsOfTheWindowModeOnce) {
    // One more than the eight rows shown: the mode returns Windows-0 to Windows-8, and the last
    // visible item is Windows-7.
    windows->itemCount = 9;
    coordinator.beginLauncherSession();
    // The second call must leave the open session alone, hence a single query, a single
    // presentation and a single log entry below.
    coordinator.beginLauncherSession();

    EXPECT_TRUE(coordinator.isLauncherSessionActive());
    EXPECT_THAT(windows->queries, ElementsAre(""));
    EXPECT_THAT(events, ElementsAre("presentLauncher Windows \"\" 8 @0"));
    EXPECT_EQ(shown().modeDisplayName, "Windows");
    EXPECT_EQ(shown().searchPlaceholder, "Search Windows");
    EXPECT_EQ(shown().items.back().identifier, "Windows-7");
    EXPECT_EQ(session.log->texts(LogCategory::launcher), std::vector<std::string>{"launcher session began"});
}

TEST_F(LauncherSessionCoordinatorTest, TypingAsksAgainAndHighlightsTheFirstRow) {
    coordinator.beginLauncherSession();
    coordinator.moveLauncherSelection(2);
    coordinator.appendToSearchQuery("sa");
    // Appending nothing leaves the query unchanged and must not cause another request, so the mode
    // sees three queries and not four.
    coordinator.appendToSearchQuery("");
    coordinator.appendToSearchQuery("f");

    EXPECT_THAT(windows->queries, ElementsAre("", "sa", "saf"));
    EXPECT_EQ(shown().searchQuery, "saf");
    // The selection stood on row 2 before typing; new results put it back on row 0.
    EXPECT_EQ(shown().selectedIndex, 0);
}

TEST_F(LauncherSessionCoordinatorTest, DeletingRemovesOneUserPerceivedCharacter) {
    coordinator.beginLauncherSession();
    coordinator.appendToSearchQuery("ab");
    // An e followed by a combining accent: two code points that one deletion must remove together.
    // The flag after it is a pair of regional indicators, and the family is three emoji held
    // together by joiners.
    coordinator.appendToSearchQuery("e\u0301");
    coordinator.appendToSearchQuery("🇫🇷");
    coordinator.appendToSearchQuery("👨‍👩‍👧");

    std::vector<std::string> afterEachDelete;
    for (int count = 0; count < 4; ++count) {
        coordinator.deleteBackwardInSearchQuery();
        afterEachDelete.push_back(coordinator.searchQuery());
    }
    // Five characters went in and four come off from the end: the family, the flag, the accented e
    // and then b, which leaves "a".
    EXPECT_THAT(afterEachDelete, ElementsAre("abe\u0301🇫🇷", "abe\u0301", "ab", "a"));
}

TEST_F(LauncherSessionCoordinatorTest, DeletingFromAnEmptyQueryDoesNothing) {
    coordinator.beginLauncherSession();
    events.clear();
    coordinator.deleteBackwardInSearchQuery();
    EXPECT_TRUE(events.empty());
    EXPECT_THAT(windows->queries, ElementsAre(""));
}

TEST_F(LauncherSessionCoordinatorTest, MovingWrapsAroundWithoutAskingTheModeAgain) {
    windows->itemCount = 5;
    coordinator.beginLauncherSession();
    std::vector<std::ptrdiff_t> highlighted;
    // Steps are taken modulo the five rows, also when larger than the list: from 4, +7 gives 11,
    // which wraps to 1; from 1, -12 gives -11, which wraps to 4.
    for (int step : {-1, +1, +1, -1, -1, +7, -12}) {
        coordinator.moveLauncherSelection(step);
        highlighted.push_back(shown().selectedIndex);
    }
    EXPECT_THAT(highlighted, ElementsAre(4, 0, 1, 0, 4, 1, 4));
    EXPECT_THAT(windows->queries, ElementsAre(""));
}

TEST_F(LauncherSessionCoordinatorTest, MovingWithoutRowsDoesNothing) {
    // With no rows there is nothing to wrap around, so the selection has to stay at 0 without a
    // new presentation.
    windows->itemCount = 0;
    coordinator.beginLauncherSession();
    events.clear();
    coordinator.moveLauncherSelection(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(coordinator.selectedIndex(), 0);
}

TEST_F(LauncherSessionCoordinatorTest, CommittingDismissesBeforeActivatingTheHighlightedItem) {
    coordinator.beginLauncherSession();
    // One step back from row 0 wraps to the last of the three items, Windows-2, so the commit is
    // seen to use the selection and not simply the first row.
    coordinator.moveLauncherSelection(-1);
    events.clear();
    coordinator.commitLauncherSelection();

    // The overlay has to be gone before the item is activated. The shared list is what makes this
    // order visible.
    EXPECT_THAT(events, ElementsAre("dismiss", "activate Windows-2"));
    EXPECT_FALSE(coordinator.isLauncherSessionActive());
    EXPECT_TRUE(coordinator.visibleItems().empty());
    EXPECT_EQ(coordinator.searchQuery(), "");
    EXPECT_EQ(session.log->texts(LogCategory::launcher),
              (std::vector<std::string>{"launcher session began", "launcher session ended"}));
}

TEST_F(LauncherSessionCoordinatorTest, CommittingWithoutRowsClosesAndActivatesNothing) {
    windows->itemCount = 0;
    coordinator.beginLauncherSession();
    coordinator.commitLauncherSelection();
    EXPECT_FALSE(coordinator.isLauncherSessionActive());
    EXPECT_TRUE(windows->activated.empty());
    EXPECT_EQ(events.back(), "dismiss");
}

TEST_F(LauncherSessionCoordinatorTest, CommittingInTheApplicationModeActivatesThroughIt) {
    coordinator.beginLauncherSession();
    coordinator.toggleLauncherMode();
    coordinator.commitLauncherSelection();
    EXPECT_TRUE(windows->activated.empty());
    // Stops the test here on a mismatch, since the next line indexes the first element.
    ASSERT_EQ(applications->activated.size(), 1u);
    EXPECT_EQ(applications->activated[0].identifier, "Applications-0");
}

// Each switch drops the typed text and asks the newly active mode with an empty query, so "x"
// never reaches the applications and the windows are asked afresh on return.
TEST_F(LauncherSessionCoordinatorTest, SwitchingModesStartsOverAndTwiceReturnsToWindows) {
    coordinator.beginLauncherSession();
    coordinator.appendToSearchQuery("x");
    coordinator.toggleLauncherMode();
    EXPECT_EQ(coordinator.activeModeSelection(), ActiveModeSelection::installedApplications);
    EXPECT_EQ(shown().modeDisplayName, "Applications");
    coordinator.toggleLauncherMode();

    EXPECT_EQ(coordinator.activeModeSelection(), ActiveModeSelection::windows);
    EXPECT_EQ(shown().searchQuery, "");
    EXPECT_THAT(windows->queries, ElementsAre("", "x", ""));
    EXPECT_THAT(applications->queries, ElementsAre(""));
}

TEST_F(LauncherSessionCoordinatorTest, EverySessionStartsInTheWindowMode) {
    coordinator.beginLauncherSession();
    coordinator.toggleLauncherMode();
    coordinator.endLauncherSession();
    // Ending a session leaves the mode as it was; the reset to windows happens when the next one
    // begins.
    EXPECT_EQ(coordinator.activeModeSelection(), ActiveModeSelection::installedApplications);
    coordinator.beginLauncherSession();
    EXPECT_EQ(coordinator.activeModeSelection(), ActiveModeSelection::windows);
    EXPECT_EQ(shown().modeDisplayName, "Windows");
}

// Calls each action on a coordinator that was never opened. None may present, query, log or change
// the mode, which is why the toggle leaves windows selected.
TEST_F(LauncherSessionCoordinatorTest, NothingButBeginningActsWhileClosed) {
    coordinator.toggleLauncherMode();
    coordinator.appendToSearchQuery("a");
    coordinator.deleteBackwardInSearchQuery();
    coordinator.moveLauncherSelection(1);
    coordinator.commitLauncherSelection();
    coordinator.endLauncherSession();

    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(windows->queries.empty());
    EXPECT_TRUE(applications->queries.empty());
    EXPECT_EQ(coordinator.activeModeSelection(), ActiveModeSelection::windows);
    EXPECT_TRUE(session.log->records().empty());
}

} // namespace
} // namespace wendlo
