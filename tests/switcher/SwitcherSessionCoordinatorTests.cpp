/*
 * Drives a switcher session from begin through selection to commit or cancel, with fakes for the
 * window list, the recency order, the overlay and the activation. Beginning takes a snapshot of
 * the windows, sorts it by recency, chooses the first selection and presents it; later steps move
 * within that snapshot. The fakes record what they are asked to do, so the tests check the order
 * of calls as well as the result. Selection wraps at both ends, and outside a session all
 * operations leave the overlay and activation alone.
 */
#include "support/FakeSwitcherServices.h"
#include "support/SimulatedSession.h"
#include "switcher/SwitcherSessionCoordinator.h"

#include <gtest/gtest.h>

namespace wendlo::testing {
namespace {

class SwitcherSessionCoordinatorTest : public ::testing::Test {
protected:
    // Windows A (1), B (2), C (3), most recent first; A and C belong to process 10, B to 20.
    SwitcherSessionCoordinatorTest() {
        // Listed as 3, 1, 2, unlike the recency order 1, 2, 3, so a session that kept the
        // enumeration's order would be noticed.
        enumeration->windows = {makeWindow(3, 10, "Mail", "C"), makeWindow(1, 10, "Mail", "A"),
                                makeWindow(2, 20, "Notes", "B")};
        recency->recencyOrder = {1, 2, 3};
    }

    std::vector<WindowIdentifier> sessionIdentifiers() const {
        std::vector<WindowIdentifier> identifiers;
        for (const SwitchableWindow& window : coordinator.sessionWindows()) {
            identifiers.push_back(window.windowIdentifier);
        }
        return identifiers;
    }

    // Without a session the list is empty and the index is 0; within one there is at least one
    // window and the index points to one of them. Checked after operations that could leave the
    // two out of step.
    void expectInvariant() const {
        if (!coordinator.isSessionActive()) {
            EXPECT_TRUE(coordinator.sessionWindows().empty());
            EXPECT_EQ(coordinator.selectedIndex(), 0);
        } else {
            EXPECT_FALSE(coordinator.sessionWindows().empty());
            EXPECT_GE(coordinator.selectedIndex(), 0);
            // The index is signed, so the size is converted to keep the comparison from turning a
            // negative index into a huge number.
            EXPECT_LT(coordinator.selectedIndex(), std::ptrdiff_t(coordinator.sessionWindows().size()));
        }
    }

    SimulatedSession session;
    std::shared_ptr<FakeWindowEnumerationService> enumeration =
        std::make_shared<FakeWindowEnumerationService>();
    std::shared_ptr<FakeRecencyOrdering> recency = std::make_shared<FakeRecencyOrdering>();
    std::shared_ptr<RecordingOverlayPresenter> overlay = std::make_shared<RecordingOverlayPresenter>();
    std::shared_ptr<FakeWindowActivationService> activation = std::make_shared<FakeWindowActivationService>();
    // Read through the callback at the time of use, so a test can change it between two sessions.
    std::optional<ProcessIdentifier> frontmost = 10;
    // Comes last because members are initialized in order and this one needs the fakes above. It
    // gets no callback for the focused window, and a forward session then starts on the second
    // card.
    SwitcherSessionCoordinator coordinator{enumeration, recency, overlay, activation,
                                           [this] { return frontmost; }};
};

// Three windows start at index 1. Two steps forward give 2 and then wrap to 0; up wraps back to 2,
// left gives 1, right 2, and down wraps to 0. Up and left are thus one step back, down and right
// one step forward, whatever the layout.
TEST_F(SwitcherSessionCoordinatorTest, BeginSelectsThePreviousWindowAndStepsWrapAround) {
    ASSERT_TRUE(coordinator.beginSession(false));
    EXPECT_EQ(sessionIdentifiers(), (std::vector<WindowIdentifier>{1, 2, 3}));
    EXPECT_EQ(coordinator.selectedIndex(), 1);
    coordinator.advanceSelection(+1);
    coordinator.advanceSelection(+1);
    coordinator.moveSelection(SwitcherSelectionDirection::up);
    coordinator.moveSelection(SwitcherSelectionDirection::left);
    coordinator.moveSelection(SwitcherSelectionDirection::right);
    coordinator.moveSelection(SwitcherSelectionDirection::down);
    EXPECT_EQ(overlay->calls,
              (std::vector<std::string>{"presentSwitcher 3 @1", "updateSelection 2", "updateSelection 0",
                                        "updateSelection 2", "updateSelection 1", "updateSelection 2",
                                        "updateSelection 0"}));
    expectInvariant();
}

// Going backwards starts at the far end, index 2 of three, and one step back from there gives 1.
TEST_F(SwitcherSessionCoordinatorTest, ReverseBeginSelectsTheLeastRecentWindow) {
    ASSERT_TRUE(coordinator.beginSession(true));
    EXPECT_EQ(coordinator.selectedIndex(), 2);
    coordinator.advanceSelection(-1);
    EXPECT_EQ(coordinator.selectedIndex(), 1);
}

// With a single window both the usual start at 1 and the reverse start at the end have to come
// down to 0. The recency order still names the two removed windows, which must do no harm.
TEST_F(SwitcherSessionCoordinatorTest, OneWindowStaysSelectedWhateverTheDirection) {
    enumeration->windows.resize(1);
    for (const bool reverse : {false, true}) {
        ASSERT_TRUE(coordinator.beginSession(reverse));
        EXPECT_EQ(coordinator.selectedIndex(), 0);
        coordinator.advanceSelection(+1);
        coordinator.advanceSelection(-1);
        EXPECT_EQ(coordinator.selectedIndex(), 0);
        // Without this the next round would find a running session, and its begin would return
        // true without testing the reverse start.
        coordinator.cancelSession();
    }
}

TEST_F(SwitcherSessionCoordinatorTest, BeginWhileActiveChangesNothing) {
    ASSERT_TRUE(coordinator.beginSession(false));
    // A begin that really started over would now find no windows, so the true results below can
    // only come from the running session. The call count shows that the windows were not even
    // enumerated again.
    enumeration->windows.clear();
    EXPECT_TRUE(coordinator.beginSession(true));
    EXPECT_TRUE(coordinator.beginSameApplicationSession(false));
    EXPECT_EQ(enumeration->callCount, 1);
    EXPECT_EQ(coordinator.selectedIndex(), 1);
    EXPECT_EQ(overlay->calls.size(), 1u);
}

// Process 10 owns windows 1 and 3, so they keep their recency order and the second is selected.
// Process 20 has only window 2, where the selection falls back to 0.
TEST_F(SwitcherSessionCoordinatorTest,
       SameApplicationSessionKeepsTheFrontmostApplicationsWindowsInRecencyOrder) {
    ASSERT_TRUE(coordinator.beginSameApplicationSession(false));
    EXPECT_EQ(sessionIdentifiers(), (std::vector<WindowIdentifier>{1, 3}));
    EXPECT_EQ(coordinator.selectedIndex(), 1);

    coordinator.cancelSession();
    frontmost = 20;
    ASSERT_TRUE(coordinator.beginSameApplicationSession(false));
    EXPECT_EQ(sessionIdentifiers(), (std::vector<WindowIdentifier>{2}));
    EXPECT_EQ(coordinator.selectedIndex(), 0);
}

TEST_F(SwitcherSessionCoordinatorTest, NoWindowsMeansNoSessionAndOneLogLine) {
    const std::string line = "switcher session not started — no switchable windows";
    // No window belongs to process 99, so the filter leaves nothing although the enumeration is
    // not empty. The second attempt fails on an empty enumeration instead, and each failure logs
    // the same line once.
    frontmost = 99;
    EXPECT_FALSE(coordinator.beginSameApplicationSession(false));
    EXPECT_TRUE(session.log->contains(LogCategory::overlay, LogLevel::info, line));

    enumeration->windows.clear();
    EXPECT_FALSE(coordinator.beginSession(false));
    EXPECT_EQ(session.log->count(line), 2u);
    EXPECT_TRUE(overlay->calls.empty());
    expectInvariant();
}

// Having no frontmost application is told apart from one without windows: the begin fails as well,
// but writes no log line.
TEST_F(SwitcherSessionCoordinatorTest, SameApplicationBeginWithoutFrontmostApplicationFailsSilently) {
    frontmost.reset();
    EXPECT_FALSE(coordinator.beginSameApplicationSession(false));
    EXPECT_TRUE(session.log->records().empty());
    EXPECT_FALSE(coordinator.isSessionActive());
}

TEST_F(SwitcherSessionCoordinatorTest, CommitDismissesBeforeActivatingTheSelectedWindowOnce) {
    ASSERT_TRUE(coordinator.beginSession(false));
    coordinator.advanceSelection(+1);
    // Writes the activation into the overlay's own list of calls, so that one list shows which of
    // the two services was called first.
    activation->onActivate = [this](const SwitchableWindow&) { overlay->calls.push_back("activate"); };
    coordinator.commitSession();
    EXPECT_EQ(overlay->calls.back(), "activate");
    EXPECT_EQ(overlay->calls[overlay->calls.size() - 2], "dismiss");
    ASSERT_EQ(activation->activated.size(), 1u);
    // The session starts at index 1 and one step leads to index 2, which is window 3 in recency
    // order.
    EXPECT_EQ(activation->activated[0].windowIdentifier, 3u);
    expectInvariant();

    // The first commit ended the session, so a second one must not activate the window again.
    coordinator.commitSession();
    EXPECT_EQ(activation->activated.size(), 1u);
}

// Index 1 of the snapshot is window 2. Commit neither enumerates again nor drops the window for
// being gone; dealing with a closed window is left to the activation service.
TEST_F(SwitcherSessionCoordinatorTest, CommitActivatesTheSnapshotEvenWhenTheWindowHasSinceClosed) {
    ASSERT_TRUE(coordinator.beginSession(false));
    enumeration->windows.clear();
    coordinator.commitSession();
    ASSERT_EQ(activation->activated.size(), 1u);
    EXPECT_EQ(activation->activated[0].windowIdentifier, 2u);
}

TEST_F(SwitcherSessionCoordinatorTest, CancelDismissesAndActivatesNothing) {
    ASSERT_TRUE(coordinator.beginSession(false));
    coordinator.cancelSession();
    EXPECT_EQ(overlay->calls.back(), "dismiss");
    EXPECT_TRUE(activation->activated.empty());
    expectInvariant();
}

// Cancelling without a session must not even send a dismiss to the overlay.
TEST_F(SwitcherSessionCoordinatorTest, OperationsOutsideASessionDoNothing) {
    coordinator.advanceSelection(+1);
    coordinator.moveSelection(SwitcherSelectionDirection::down);
    coordinator.commitSession();
    coordinator.cancelSession();
    EXPECT_TRUE(overlay->calls.empty());
    EXPECT_TRUE(activation->activated.empty());
    expectInvariant();
}

// The first press goes back to the window the person came from: the second card when the first one
// is the focused window, the first card when the focus is on something that is no card.
TEST_F(SwitcherSessionCoordinatorTest, TheFirstPressSelectsTheWindowBeforeTheFocusedOne) {
    struct Row {
        const char* name;
        std::optional<FocusedWindow> focused;
        bool reverse;
        std::ptrdiff_t expectedIndex;
    };
    // These are built apart from the enumerated windows, so a card is recognized only if elements
    // made for the same window compare equal.
    const FocusedWindow firstCard{makeWindow(1, 10, "Mail", "A").accessibilityElement, 10};
    const FocusedWindow secondCard{makeWindow(2, 20, "Notes", "B").accessibilityElement, 20};
    // Belongs to process 10 like two of the cards, which shows that the element decides and not
    // the process alone.
    const FocusedWindow noCard{AccessibilityWindowElement(SimulatedAccessibility::windowElement(10, 4242)),
                               10};
    const Row rows[] = {
        {"the first card has the focus", firstCard, false, 1},
        {"another card has the focus", secondCard, false, 0},
        {"a window that is no card has it", noCard, false, 0},
        {"nothing has it (the desktop)", std::nullopt, false, 0},
        {"shift, the first card focused", firstCard, true, 2},
        {"shift, nothing focused", std::nullopt, true, 2},
    };
    for (const Row& row : rows) {
        // Counts the questions about the focus: a forward begin asks once, a reverse begin never,
        // since it starts at the last card anyway.
        int asked = 0;
        // Made anew for each row because its focus callback answers from that row. The overlay is
        // shared with the earlier rows and keeps their calls, so only the latest call is compared.
        SwitcherSessionCoordinator focusAware{enumeration,
                                              recency,
                                              overlay,
                                              activation,
                                              [this] { return frontmost; },
                                              [&] {
                                                  ++asked;
                                                  return row.focused;
                                              }};
        ASSERT_TRUE(focusAware.beginSession(row.reverse)) << row.name;
        EXPECT_EQ(focusAware.selectedIndex(), row.expectedIndex) << row.name;
        EXPECT_EQ(overlay->calls.back(), "presentSwitcher 3 @" + std::to_string(row.expectedIndex))
            << row.name;
        EXPECT_EQ(asked, row.reverse ? 0 : 1) << row.name;
        focusAware.cancelSession();
    }
}

// With nothing focused the first card is chosen, and with one card that is also the only valid
// index.
TEST_F(SwitcherSessionCoordinatorTest, OneCardIsSelectedWhateverHasTheFocus) {
    enumeration->windows.resize(1);
    SwitcherSessionCoordinator focusAware{enumeration,
                                          recency,
                                          overlay,
                                          activation,
                                          [this] { return frontmost; },
                                          [] { return std::optional<FocusedWindow>(); }};
    ASSERT_TRUE(focusAware.beginSession(false));
    EXPECT_EQ(focusAware.selectedIndex(), 0);
}

} // namespace
} // namespace wendlo::testing
