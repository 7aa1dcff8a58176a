/*
 * Checks how the tracker turns focus events, immediate focus records and window enumerations into
 * an order of windows by recency. Tests hand events straight to the tracker, then pass it a window
 * list and compare the identifiers that come back. Ordering is not a pure query: it pairs elements
 * with windows, places parked focus changes, settles an immediate focus and counts absences, so
 * the number and order of these calls matter. Time comes from a simulated clock, and the desktop's
 * own answer about the focused window is a field that tests set. The last test compares a long
 * random run with a simple list model.
 */
#include "support/FakeSwitcherServices.h"
#include "support/SimulatedSession.h"
#include "windows/MostRecentlyUsedWindowTracker.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace wendlo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Counts starts and stops and sends no events of its own; the fixture calls the tracker's handler
// directly, so the tests need neither a desktop nor a running source.
class CountingFocusEventSource final : public WindowFocusEventSource {
public:
    int startCount = 0;
    int stopCount = 0;
    std::weak_ptr<WindowFocusEventObserving> observer() const override { return observer_; }
    void setObserver(std::weak_ptr<WindowFocusEventObserving> observer) override {
        observer_ = std::move(observer);
    }
    void startObserving() override { ++startCount; }
    void stopObserving() override { ++stopCount; }

private:
    std::weak_ptr<WindowFocusEventObserving> observer_;
};

class MostRecentlyUsedWindowTrackerTest : public ::testing::Test {
protected:
    SimulatedSession session;
    std::shared_ptr<CountingFocusEventSource> source = std::make_shared<CountingFocusEventSource>();
    // The focused window as the desktop would answer it; nothing unless a test says.
    std::optional<FocusedWindow> focusedNow;
    // Both functions are called later, from inside the tracker. The first reads focusedNow through
    // this, so that field has to be declared before the tracker; the second reads the process out
    // of the simulated element's key.
    MostRecentlyUsedWindowTracker tracker{source, session.clock(), [this] { return focusedNow; },
                                          [](const AXUIElement& element) -> std::optional<ProcessIdentifier> {
                                              const auto key = SimulatedAccessibility::keyOf(element);
                                              return key ? std::optional(key->processIdentifier)
                                                         : std::nullopt;
                                          }};

    // Sets only what the desktop would answer when asked; no event is sent. Together with focus(),
    // which does the opposite, it lets a test tell the two kinds of evidence apart.
    void giveFocus(const SwitchableWindow& window) {
        focusedNow = FocusedWindow{window.accessibilityElement, window.owningProcessIdentifier};
    }

    const SwitchableWindow mailInbox = makeWindow(1, 10, "Mail", "Inbox");
    const SwitchableWindow mailDraft = makeWindow(2, 10, "Mail", "Draft");
    const SwitchableWindow notes = makeWindow(3, 20, "Notes", "Notes");
    const SwitchableWindow safariOne = makeWindow(4, 30, "Safari", "One");
    const SwitchableWindow safariTwo = makeWindow(5, 30, "Safari", "Two");
    // Identifiers 1 to 5 in listing order. Windows without any recency keep this order, so the
    // tail of most expected results can be read from here.
    const std::vector<SwitchableWindow> allWindows{mailInbox, mailDraft, notes, safariOne, safariTwo};

    Date now() const { return session.runLoop->now(); }
    void advance(double seconds) { session.runLoop->advance(seconds); }

    void focus(const SwitchableWindow& window) {
        tracker.handleWindowFocusEvent(WindowFocusEvent::focusedWindowChanged(
            window.accessibilityElement, window.owningProcessIdentifier));
    }
    void activate(ProcessIdentifier process) {
        tracker.handleWindowFocusEvent(WindowFocusEvent::applicationActivated(process));
    }
    // Counts as a real enumeration: windows left out of the list come one step closer to being
    // purged, and parked focus changes may be placed. Use orderAhead to look at the order without
    // adding to the absences.
    std::vector<WindowIdentifier> order(const std::vector<SwitchableWindow>& windows) {
        std::vector<WindowIdentifier> identifiers;
        for (const SwitchableWindow& window : tracker.orderedByRecency(windows)) {
            identifiers.push_back(window.windowIdentifier);
        }
        return identifiers;
    }
    std::vector<WindowIdentifier> order() { return order(allWindows); }
    // As a press would order them, but counting no absence.
    std::vector<WindowIdentifier> orderAhead(const std::vector<SwitchableWindow>& windows) {
        std::vector<WindowIdentifier> identifiers;
        for (const SwitchableWindow& window : tracker.orderedByRecencyAhead(windows)) {
            identifiers.push_back(window.windowIdentifier);
        }
        return identifiers;
    }
    // Makes every window known, then focuses the given ones a second apart.
    void focusInOrderMostRecentLast(std::initializer_list<const SwitchableWindow*> windows) {
        // Without this first enumeration the tracker could not match the elements to windows, and
        // each focus would be parked instead of ranked at once.
        order();
        for (const SwitchableWindow* window : windows) {
            advance(1);
            focus(*window);
        }
    }
    std::vector<std::string> logTexts() const { return session.log->texts(LogCategory::recencyTracking); }
};

TEST_F(MostRecentlyUsedWindowTrackerTest, StartAndStopSwitchTheSourceAndKeepWhatWasLearned) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    tracker.startTracking();
    tracker.stopTracking();
    tracker.startTracking();

    EXPECT_EQ(source->startCount, 2);
    EXPECT_EQ(source->stopCount, 1);
    // Notes was focused first and Inbox a second later, so 1 comes before 3; windows 2, 4 and 5
    // were never focused and follow as listed.
    EXPECT_THAT(order(), ElementsAre(1, 3, 2, 4, 5));
    EXPECT_THAT(logTexts(), ElementsAre("Started most-recently-used window tracking",
                                        "Stopped most-recently-used window tracking",
                                        "Started most-recently-used window tracking"));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, KnownWindowsMoveToTheFrontWithTheTimeOfTheirFocus) {
    focusInOrderMostRecentLast({&notes, &safariTwo, &mailDraft});
    const auto ordered = tracker.orderedByRecency(allWindows);

    ASSERT_EQ(ordered.size(), 5u);
    EXPECT_EQ(ordered[0].windowIdentifier, 2u);
    EXPECT_EQ(ordered[0].lastFocusedTimestamp, now());
    EXPECT_EQ(ordered[1].windowIdentifier, 5u);
    EXPECT_EQ(ordered[2].windowIdentifier, 3u);
    // The three focus changes came a second apart: Notes, then Safari "Two", then Draft. Draft
    // therefore carries the present time and Notes a time two seconds earlier.
    EXPECT_EQ(ordered[2].lastFocusedTimestamp, now().addingSeconds(-2));
    EXPECT_EQ(ordered[3].lastFocusedTimestamp, Date::distantPast())
        << "unranked windows keep the time they came with";
}

TEST_F(MostRecentlyUsedWindowTrackerTest, RefocusingTheFrontWindowKeepsItsPlaceAndRefreshesItsTime) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    advance(5);
    focus(mailInbox);

    const auto ordered = tracker.orderedByRecency(allWindows);
    EXPECT_EQ(ordered[0].windowIdentifier, 1u);
    EXPECT_EQ(ordered[0].lastFocusedTimestamp, now());
    EXPECT_EQ(ordered[1].windowIdentifier, 3u);
}

TEST_F(MostRecentlyUsedWindowTrackerTest,
       FocusOfAnUnknownElementWaitsForTheNextEnumerationAndKeepsItsOwnTime) {
    // No enumeration has taken place yet, so the element belongs to no known window. The list that
    // follows lacks Notes as well, and the observation has to survive it.
    focus(notes);
    const Date observed = now();
    EXPECT_THAT(order({mailInbox, safariOne}), ElementsAre(1, 4));
    ASSERT_EQ(tracker.pendingObservationsForTesting().size(), 1u);

    advance(30);
    const auto ordered = tracker.orderedByRecency(allWindows);

    EXPECT_EQ(ordered[0].windowIdentifier, 3u);
    // The window gets the time at which the focus was seen, not the time 30 seconds later at which
    // the element was finally matched.
    EXPECT_EQ(ordered[0].lastFocusedTimestamp, observed);
    EXPECT_THAT(tracker.pendingObservationsForTesting(), IsEmpty());
    EXPECT_THAT(logTexts(), ElementsAre("Resolved pending focus observation to window 3"));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, PendingObservationsKeepOnlyTheLatestPerElementAndAtMostThirtyTwo) {
    focus(notes);
    advance(1);
    focus(mailInbox);
    advance(1);
    focus(notes);
    ASSERT_EQ(tracker.pendingObservationsForTesting().size(), 2u);
    // The second focus of Notes replaced its first entry and went to the back, which leaves Inbox
    // as the oldest.
    EXPECT_EQ(tracker.pendingObservationsForTesting()[0].windowElement, mailInbox.accessibilityElement);
    EXPECT_EQ(tracker.pendingObservationsForTesting()[1].observedTimestamp, now());

    // Adds 31 new elements to the two already waiting. That makes 33, one more than the limit of
    // 32, so Inbox falls out and Notes becomes the oldest.
    for (WindowIdentifier identifier = 100; identifier < 131; ++identifier) {
        focus(makeWindow(identifier, 40, "Editor", "File"));
    }
    const auto& pending = tracker.pendingObservationsForTesting();
    ASSERT_EQ(pending.size(), MostRecentlyUsedWindowTracker::pendingFocusObservationLimit);
    EXPECT_EQ(pending.front().windowElement, notes.accessibilityElement) << "the oldest one was dropped";
}

TEST_F(MostRecentlyUsedWindowTrackerTest, SeveralResolvedObservationsEndWithTheLatestInFront) {
    // Safari "One", Notes and Draft are parked a second apart and resolved by a single
    // enumeration. Placed by age they read 2, 3, 4, whatever order the enumeration lists them in.
    focus(safariOne);
    advance(1);
    focus(notes);
    advance(1);
    focus(mailDraft);

    EXPECT_THAT(order(), ElementsAre(2, 3, 4, 1, 5));
}

// A parked observation takes the place its time gives it: a window focused later stays in front, so
// the window the user came from is still the one the switcher offers.
TEST_F(MostRecentlyUsedWindowTrackerTest, AResolvedObservationDoesNotJumpAheadOfALaterFocus) {
    tracker.orderedByRecency({mailInbox});
    advance(1);
    focus(notes); // not known yet
    const Date notesFocused = now();
    advance(1);
    focus(mailInbox);

    const auto ordered = tracker.orderedByRecency(allWindows);
    EXPECT_EQ(ordered[0].windowIdentifier, 1u);
    EXPECT_EQ(ordered[1].windowIdentifier, 3u);
    EXPECT_EQ(ordered[1].lastFocusedTimestamp, notesFocused);
}

// The clock set back between the two focus changes (a time-zone or network time correction): the
// window the user is in still comes first, and each keeps the date it was seen with.
TEST_F(MostRecentlyUsedWindowTrackerTest, AResolvedObservationKeepsItsPlaceWhenTheClockIsSetBack) {
    tracker.orderedByRecency({mailInbox});
    focus(notes); // not known yet
    const Date notesFocused = now();
    // From here the later focus has the earlier date, so dates alone would put Notes in front of
    // Inbox. The order has to follow the sequence in which the changes were seen.
    session.runLoop->advanceClockWithoutRunning(-3600);
    focus(mailInbox);
    tracker.recordImmediateFocus(safariOne);
    session.runLoop->advanceClockWithoutRunning(-60);
    // Confirms the immediate focus although the clock now stands a minute before the time of its
    // record; the confirmation must not depend on a later date either.
    focus(safariOne);

    const auto ordered = tracker.orderedByRecency(allWindows);
    EXPECT_EQ(ordered[0].windowIdentifier, 4u);
    EXPECT_EQ(ordered[1].windowIdentifier, 1u);
    EXPECT_EQ(ordered[2].windowIdentifier, 3u);
    EXPECT_EQ(ordered[2].lastFocusedTimestamp, notesFocused);
}

// Once the observations' numbers run out they are numbered again in their order: marks, a parked
// observation and the place a withdrawn immediate focus goes back to keep their order and dates.
TEST_F(MostRecentlyUsedWindowTrackerTest, ObservationsNumberedAgainWhenTheNumbersRunOutKeepTheirOrder) {
    tracker.orderedByRecency({mailInbox, notes, safariOne});
    // Starts three below the largest 32-bit value, so the few observations below are enough to use
    // up the numbers. Without renumbering, new observations would count as older than those before
    // them.
    tracker.setNextObservationSequenceForTesting(std::numeric_limits<std::uint32_t>::max() - 3);
    focus(safariOne);
    advance(1);
    focus(mailDraft); // not known yet: parked
    const Date draftFocused = now();
    advance(1);
    focus(notes);
    advance(1);
    tracker.recordImmediateFocus(mailInbox); // the numbers run out here
    advance(1);
    focus(safariTwo); // parked
    advance(1);
    order();
    advance(MostRecentlyUsedWindowTracker::immediateFocusConfirmationLimit);

    // Mail never took the focus: its window goes after every other one that had it.
    const auto ordered = tracker.orderedByRecency(allWindows);
    std::vector<WindowIdentifier> identifiers;
    for (const SwitchableWindow& window : ordered) {
        identifiers.push_back(window.windowIdentifier);
    }
    // Counting seconds from the first focus: Safari "One" at 0, Draft at 1, Notes at 2 and Safari
    // "Two" at 4. Inbox, recorded at 3, never got the focus and had no earlier place to return to,
    // so it comes last.
    EXPECT_THAT(identifiers, ElementsAre(5, 3, 2, 4, 1));
    EXPECT_EQ(ordered[2].lastFocusedTimestamp, draftFocused);
}

TEST_F(MostRecentlyUsedWindowTrackerTest, ImmediateFocusLeadsUntilALaterFocusIsResolved) {
    // An immediate focus names the window itself, not just an element, so it can be ranked before
    // any enumeration and needs no parking.
    tracker.recordImmediateFocus(notes);
    giveFocus(notes);
    EXPECT_THAT(order(), ElementsAre(3, 1, 2, 4, 5));
    EXPECT_THAT(logTexts(), ElementsAre("Recorded immediate focus of window 3"));

    advance(1);
    focus(safariTwo); // the user clicks a window no enumeration has reported yet
    EXPECT_THAT(order(), ElementsAre(5, 3, 1, 2, 4));
}

// Recency after the set-up: Inbox, Notes, then the windows never focused. The program then brings
// Safari "One" to the front itself; what the desktop says afterwards decides whether it stays first.
TEST_F(MostRecentlyUsedWindowTrackerTest, AnImmediateFocusStandsOnlyWhenTheDesktopConfirmsIt) {
    // One possible outcome after the immediate focus: what the desktop then reports, how long it
    // takes until the next ordering, and the order expected from it.
    struct Row {
        const char* name;
        std::function<void()> afterwards;
        double secondsLater;
        std::vector<WindowIdentifier> expected;
    };
    const double limit = MostRecentlyUsedWindowTracker::immediateFocusConfirmationLimit;
    // An element of Safari's process that belongs to none of the listed windows, as a modal dialog
    // would.
    const AccessibilityWindowElement safariDialog(SimulatedAccessibility::windowElement(30, 9999));
    const Row rows[] = {
        {"the focus change arrives", [&] { focus(safariOne); }, limit, {4, 1, 3, 2, 5}},
        {"a modal dialog of its application has the focus",
         [&] {
             focusedNow = FocusedWindow{safariDialog, 30};
         },
         limit,
         {4, 1, 3, 2, 5}},
        {"another window takes the focus instead", [&] { focus(notes); }, limit, {3, 1, 2, 5, 4}},
        {"the focus passes another window, then lands in a dialog of its application",
         [&] {
             // The last word counts: Notes had the focus for a moment, but it ended in Safari's
             // process, so window 4 stays first and Notes moves up to second.
             focus(notes);
             tracker.handleWindowFocusEvent(WindowFocusEvent::focusedWindowChanged(safariDialog, 30));
         },
         limit,
         {4, 3, 1, 2, 5}},
        {"asked again before the limit", [] {}, 0.1, {4, 1, 3, 2, 5}},
        // Never focused before: behind every other window, although its activation raised it.
        {"no word (a window that takes no input)", [&] { giveFocus(mailInbox); }, limit, {1, 3, 2, 5, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one tracker, so each begins by clearing the desktop's answer. The ordering
        // after it makes Safari's elements known again, since the end of the row before made the
        // tracker forget them.
        focusedNow.reset();
        order();
        advance(1);
        focus(notes);
        advance(1);
        focus(mailInbox);
        advance(1);
        tracker.recordImmediateFocus(safariOne);
        row.afterwards();
        // Waiting for the full limit forces a decision about the record. The row with 0.1 seconds
        // asks earlier, while window 4 still has the benefit of the doubt.
        advance(row.secondsLater);
        EXPECT_THAT(order(), ElementsAreArray(row.expected));
        // Safari is forgotten before the next row.
        tracker.handleWindowFocusEvent(WindowFocusEvent::processTerminated(30));
    }
}

TEST_F(MostRecentlyUsedWindowTrackerTest, AWithdrawnImmediateFocusGetsBackItsPlaceAndItsTime) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    // Inbox was focused a second after Notes, so this is the time Notes held before the immediate
    // focus overwrote it.
    const Date notesFocused = now().addingSeconds(-1);
    advance(1);
    session.log->clear();
    tracker.recordImmediateFocus(notes);
    // The desktop contradicts the record by naming Inbox. Once the wait is over, Notes has to
    // return to second place with its old time, not merely drop behind Inbox.
    giveFocus(mailInbox);
    advance(1);
    const auto ordered = tracker.orderedByRecency(allWindows);
    ASSERT_GE(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].windowIdentifier, 1u);
    EXPECT_EQ(ordered[1].windowIdentifier, 3u);
    EXPECT_EQ(ordered[1].lastFocusedTimestamp, notesFocused);
    EXPECT_THAT(logTexts(),
                ElementsAre("Recorded immediate focus of window 3",
                            "Window 3 did not take the focus; its place in the recency stack is restored"));
}

// Two switches in quick succession (A, then B, then A): the second record ends the wait for the
// first, so only the last one can be withdrawn.
TEST_F(MostRecentlyUsedWindowTrackerTest, ALaterImmediateFocusEndsTheWaitForTheEarlierOne) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    advance(1);
    tracker.recordImmediateFocus(notes);
    advance(0.1);
    tracker.recordImmediateFocus(mailInbox);
    giveFocus(mailInbox);
    advance(1);
    // Notes is still second, ahead of the windows that were never focused: its record was no
    // longer waiting for a confirmation, so the desktop's answer for Inbox does not withdraw it.
    EXPECT_THAT(order(), ElementsAre(1, 3, 2, 4, 5));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, AnObservationOlderThanTheImmediateFocusStaysBehindIt) {
    focus(safariTwo);
    advance(1);
    tracker.recordImmediateFocus(notes);
    focus(notes); // the notification that follows the activation
    // Safari "Two" was parked a second before Notes was recorded. Resolving it now places it at
    // its own age, behind window 3, instead of pushing it to the front.
    EXPECT_THAT(order(), ElementsAre(3, 5, 1, 2, 4));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, AFocusObservationOlderThanTheWindowsKnownTimeLeavesIt) {
    focus(notes); // parked
    advance(1);
    tracker.recordImmediateFocus(notes); // pairs the element before any enumeration
    giveFocus(notes);
    const Date recorded = now();
    advance(1);

    const auto ordered = tracker.orderedByRecency(allWindows);
    EXPECT_EQ(ordered[0].windowIdentifier, 3u);
    // The parked observation is a second older than the record. When the enumeration resolves it,
    // it must not set the time of the window back.
    EXPECT_EQ(ordered[0].lastFocusedTimestamp, recorded);
}

TEST_F(MostRecentlyUsedWindowTrackerTest, ActivationTimesOrderWindowsThatNeverHadFocus) {
    activate(30);
    advance(1);
    activate(10);

    // Nothing was focused, so the activation times of the processes decide: process 10 is the
    // latest, then 30, and Notes has none. Windows of one process keep their listing order, hence
    // 1, 2 and 4, 5.
    EXPECT_THAT(order(), ElementsAre(1, 2, 4, 5, 3));

    advance(1);
    activate(30); // a later activation overwrites the earlier time
    EXPECT_THAT(order(), ElementsAre(4, 5, 1, 2, 3));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, RankedWindowsComeBeforeActivationFallbackAndTheRest) {
    focusInOrderMostRecentLast({&safariTwo});
    advance(1);
    activate(20);

    const auto ordered = tracker.orderedByRecency(allWindows);
    EXPECT_THAT(order(), ElementsAre(5, 3, 1, 2, 4));
    // The activation time is used for sorting only. It is not passed off as a focus time, so the
    // window keeps the timestamp it came with.
    EXPECT_EQ(ordered[1].lastFocusedTimestamp, Date::distantPast());
}

// A list made ahead of a press orders as a press would, but is no enumeration that a window missed.
TEST_F(MostRecentlyUsedWindowTrackerTest, ListsMadeAheadOfAPressNeitherCountNorPurgeAbsences) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    const std::vector<SwitchableWindow> withoutNotes{mailInbox, mailDraft, safariOne, safariTwo};
    // Nine absences, one short of the ten that purge a window. The twenty lists made ahead would
    // go well past that if they counted.
    for (int enumeration = 0; enumeration < 9; ++enumeration) {
        order(withoutNotes);
    }
    for (int ahead = 0; ahead < 20; ++ahead) {
        tracker.orderedByRecencyAhead(withoutNotes);
    }
    // Also made ahead, and it includes Notes: were this to count as an appearance, the absences
    // would start again from zero and the next press would not purge anything.
    EXPECT_THAT(orderAhead(allWindows), ElementsAre(1, 3, 2, 4, 5));
    EXPECT_THAT(logTexts(), IsEmpty());
    order(withoutNotes); // the tenth enumeration of a press
    // Notes is back in its listed place, third, behind Draft, which was never focused. Its rank is
    // gone, not just lowered.
    EXPECT_THAT(orderAhead(allWindows), ElementsAre(1, 2, 3, 4, 5));

    // Its elements are learned all the same: a focus change parked for want of one is placed.
    const SwitchableWindow unseen = makeWindow(9, 40, "Editor", "Untitled");
    std::vector<SwitchableWindow> withUnseen = allWindows;
    withUnseen.push_back(unseen);
    focus(unseen);
    ASSERT_EQ(tracker.pendingObservationsForTesting().size(), 1u);
    const std::vector<WindowIdentifier> ahead = orderAhead(withUnseen);
    EXPECT_TRUE(tracker.pendingObservationsForTesting().empty());
    EXPECT_EQ(ahead.front(), unseen.windowIdentifier);
    EXPECT_THAT(order(withUnseen), ::testing::ElementsAreArray(ahead)) << "as a press then orders them";
}

TEST_F(MostRecentlyUsedWindowTrackerTest, AbsenceFromTenConsecutiveEnumerationsPurgesAWindow) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    const std::vector<SwitchableWindow> withoutNotes{mailInbox, mailDraft, safariOne, safariTwo};

    for (int enumeration = 0; enumeration < 9; ++enumeration) {
        order(withoutNotes);
    }
    order({}); // an empty enumeration neither counts nor purges
    // Looked at through a list made ahead, because an ordinary enumeration with Notes in it would
    // reset the nine absences and spoil the next step.
    EXPECT_THAT(orderAhead(allWindows), ElementsAre(1, 3, 2, 4, 5));
    EXPECT_THAT(logTexts(), IsEmpty());

    order(withoutNotes);
    EXPECT_THAT(logTexts(),
                ElementsAre("Reconciliation purged 1 windows absent from 10 consecutive enumerations"));

    focus(notes); // its element is forgotten too: the focus is parked again
    EXPECT_EQ(tracker.pendingObservationsForTesting().size(), 1u);
    // Its place is forgotten too, as an ordering shows once that parked focus is dropped.
    tracker.handleWindowFocusEvent(WindowFocusEvent::windowDestroyed(notes.accessibilityElement, 20));
    EXPECT_THAT(order(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, OneAppearanceResetsTheAbsenceCount) {
    focusInOrderMostRecentLast({&notes});
    const std::vector<SwitchableWindow> withoutNotes{mailInbox, safariOne};
    for (int enumeration = 0; enumeration < 9; ++enumeration) {
        order(withoutNotes);
    }
    order(allWindows);
    for (int enumeration = 0; enumeration < 9; ++enumeration) {
        order(withoutNotes);
    }
    // Eighteen absences in all, but never ten in a row because the full list came in between, so
    // Notes keeps its first place.
    EXPECT_THAT(order(), ElementsAre(3, 1, 2, 4, 5));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, DestroyedWindowsAreForgotten) {
    focusInOrderMostRecentLast({&notes, &mailInbox});
    tracker.handleWindowFocusEvent(WindowFocusEvent::windowDestroyed(notes.accessibilityElement, 20));

    EXPECT_THAT(logTexts(), ElementsAre("Purged destroyed window 3 from the recency stack"));
    // The list still contains window 3, but it is treated as a window never seen before and falls
    // back to its listed place.
    EXPECT_THAT(order(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, AnUnknownDestroyedElementOnlyDropsItsPendingObservations) {
    focusInOrderMostRecentLast({&mailInbox});
    const SwitchableWindow unseen = makeWindow(9, 40, "Editor", "Untitled");
    const SwitchableWindow otherUnseen = makeWindow(10, 40, "Editor", "Other");
    focus(unseen);
    focus(otherUnseen);
    // Drops the lines logged so far, because the check below expects that destroying an element
    // without a known window logs nothing.
    session.log->clear();

    tracker.handleWindowFocusEvent(WindowFocusEvent::windowDestroyed(unseen.accessibilityElement, 40));

    ASSERT_EQ(tracker.pendingObservationsForTesting().size(), 1u);
    EXPECT_EQ(tracker.pendingObservationsForTesting()[0].windowElement, otherUnseen.accessibilityElement);
    EXPECT_THAT(logTexts(), IsEmpty());
    EXPECT_THAT(order(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(MostRecentlyUsedWindowTrackerTest, ATerminatedProcessTakesItsWindowsActivationAndPendingFocusAlong) {
    focusInOrderMostRecentLast({&mailDraft, &notes, &mailInbox});
    activate(10);
    const SwitchableWindow unseenMail = makeWindow(8, 10, "Mail", "New");
    // Parked, as no enumeration has listed this window. It has to go with its process, but it is
    // not one of the two windows the log line counts, Inbox and Draft.
    focus(unseenMail);

    tracker.handleWindowFocusEvent(WindowFocusEvent::processTerminated(10));

    EXPECT_THAT(tracker.pendingObservationsForTesting(), IsEmpty());
    EXPECT_THAT(logTexts(), ElementsAre("Purged 2 windows of terminated process 10"));
    EXPECT_THAT(orderAhead(allWindows), ElementsAre(3, 1, 2, 4, 5));
    // Were the process's activation time kept, reappearing windows would rank in the fallback group.
    EXPECT_THAT(order({safariOne, makeWindow(6, 10, "Mail", "Again"), notes}), ElementsAre(3, 4, 6));

    session.log->clear();
    // A process the tracker holds nothing about must not leave a line saying that no windows were
    // purged.
    tracker.handleWindowFocusEvent(WindowFocusEvent::processTerminated(77));
    EXPECT_THAT(logTexts(), IsEmpty());
}

TEST_F(MostRecentlyUsedWindowTrackerTest, WindowCreationAndMinimisationChangeNothing) {
    focusInOrderMostRecentLast({&notes});
    const SwitchableWindow unseen = makeWindow(9, 40, "Editor", "Untitled");
    // The created window is unknown to the tracker, so taking its event for a focus change would
    // show up as a parked observation. Minimising Notes must not cost it the first place either.
    for (const auto& event : {WindowFocusEvent::windowCreated(unseen.accessibilityElement, 40),
                              WindowFocusEvent::windowMinimized(notes.accessibilityElement, 20),
                              WindowFocusEvent::windowDeminimized(notes.accessibilityElement, 20)}) {
        tracker.handleWindowFocusEvent(event);
    }
    EXPECT_THAT(tracker.pendingObservationsForTesting(), IsEmpty());
    EXPECT_THAT(order(), ElementsAre(3, 1, 2, 4, 5));
}

// Against the obvious model: with every window known, each focus or immediate focus puts the window
// first, and each destruction removes it.
TEST_F(MostRecentlyUsedWindowTrackerTest, KnownWindowOperationsMatchAPlainRecencyStack) {
    // A fixed seed makes each run take the same steps, so a failure can be reproduced.
    std::mt19937 random(20261218);
    std::vector<SwitchableWindow> windows;
    for (WindowIdentifier identifier = 1; identifier <= 12; ++identifier) {
        windows.push_back(
            makeWindow(identifier, static_cast<ProcessIdentifier>(10 + identifier % 3), "App", "W"));
    }
    // The most recent window comes first. Windows that had no focus since they were last destroyed
    // are absent from it, and the check adds them in the order in which they were listed.
    std::vector<WindowIdentifier> model;
    // Listed in any order, the windows come back in the model's order, then the rest as listed.
    const auto expectOrderOfTheModel = [&](const std::vector<SwitchableWindow>& listed) {
        std::vector<WindowIdentifier> expected = model;
        for (const SwitchableWindow& unranked : listed) {
            if (std::find(model.begin(), model.end(), unranked.windowIdentifier) == model.end()) {
                expected.push_back(unranked.windowIdentifier);
            }
        }
        std::vector<WindowIdentifier> ordered;
        for (const SwitchableWindow& arranged : tracker.orderedByRecency(listed)) {
            ordered.push_back(arranged.windowIdentifier);
            EXPECT_EQ(arranged.windowTitle, "W");
        }
        EXPECT_EQ(ordered, expected);
    };
    // Makes all twelve elements known before the first step. A focus on an unknown element would
    // be parked, which the model has no notion of.
    order(windows);
    for (int step = 0; step < 2000; ++step) {
        const SwitchableWindow& window = windows[random() % windows.size()];
        advance(0.5);
        switch (random() % 4) {
        case 0:
            focus(window);
            break;
        case 1:
            tracker.recordImmediateFocus(window);
            // Without the desktop's agreement a later ordering would withdraw the record, and the
            // window would lose the first place the model gives it.
            giveFocus(window); // the desktop gave it the focus
            break;
        case 2:
            tracker.handleWindowFocusEvent(WindowFocusEvent::windowDestroyed(window.accessibilityElement,
                                                                             window.owningProcessIdentifier));
            std::erase(model, window.windowIdentifier);
            // Pairs the element with its window again, so that a later focus is ranked at once.
            // The window itself returns without a rank, just as the model has dropped it.
            order(windows); // the window comes back with the next enumeration
            // Continues the loop and not just the switch, which skips the move to the front below;
            // a destroyed window must not be put back into the model.
            continue;
        default: {
            std::vector<SwitchableWindow> listed = windows;
            // Shuffles a copy, so the result cannot match just because the list came in a
            // convenient order, and the windows picked by index stay where they are.
            std::shuffle(listed.begin(), listed.end(), random);
            expectOrderOfTheModel(listed);
            continue;
        }
        }
        // Reached after either kind of focus. Erasing first keeps each identifier in the model at
        // most once: focusing 3 turns 5, 3, 1 into 3, 5, 1.
        std::erase(model, window.windowIdentifier);
        model.insert(model.begin(), window.windowIdentifier);
    }
    // The random steps may end with changes not yet compared, so the final state is checked once
    // more.
    expectOrderOfTheModel(windows);
}

} // namespace
} // namespace wendlo::testing
