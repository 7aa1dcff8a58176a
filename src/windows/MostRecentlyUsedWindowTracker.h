#pragma once

#include "platform/FlatHashMap.h"
#include "switcher/SwitcherCore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace wendlo {

// A focus change about an element that no enumeration has paired with a window identifier yet.
struct PendingFocusObservation {
    AccessibilityWindowElement windowElement;
    ProcessIdentifier processIdentifier = 0;
    Date observedTimestamp;
    // Where the observation stands among all focus changes the tracker heard of. Unlike the date, it
    // never runs backwards when the clock is set back.
    std::uint32_t observationSequence = 0;
};

// Keeps the order in which windows last had focus. Focus events name Accessibility elements while the
// switcher speaks in window identifiers; the two are joined only by enumerations, so the tracker
// keeps one record per window under its element, learnt from every `orderedByRecency` call, parks
// focus changes of unknown elements until the next one, and forgets windows that are destroyed, whose
// process (the element's) ends, or that stay missing from enumerations.
//
// The recency order is that of the records' last focus marks' observations, most recent first: a
// parked observation resolved later takes the place its observation gives it, so a window focused
// after it stays in front, whatever the clock said at either moment. (Observations are numbered in
// 32 bits, a record being read for every window at every press; should four billion ever be made,
// they are numbered again from one, in their order.)
//
// A window the program brought to the front itself (`recordImmediateFocus`) goes in front at once,
// but only the desktop can tell whether it took the focus: a window that takes no input is raised and
// never focused. The record stands once a focus change into its application is reported, or the
// focused window is one of its application's (a modal dialog takes the focus from its owner, and then
// the window goes in front of those the focus passed through on its way); when neither happened
// within `immediateFocusConfirmationLimit` seconds, the next ordering puts the window back where it
// was. A later record ends the wait for an earlier
// one. A window put back that had never had the focus goes after every other window: the activation
// raised it over the others, and a window that takes no input is no place to go back to.
//
// Main thread only. Starting and stopping only switch the event source; what was learned survives.
class MostRecentlyUsedWindowTracker final : public MostRecentlyUsedWindowOrdering,
                                            public WindowFocusEventObserving {
public:
    static constexpr int reconciliationAbsenceThreshold = 10;
    static constexpr std::size_t pendingFocusObservationLimit = 32;
    static constexpr double immediateFocusConfirmationLimit = 0.25;

    // The process an element names (`Accessibility::processNamedBy`), also once it is gone.
    using ElementProcess = std::function<std::optional<ProcessIdentifier>(const AXUIElement&)>;

    // Without a focused-window provider only focus changes confirm an immediate focus; without
    // `processOfElement` a terminated process's windows are forgotten only as they leave the lists.
    MostRecentlyUsedWindowTracker(std::shared_ptr<WindowFocusEventSource> windowFocusEventSource,
                                  Clock currentDateProvider, FocusedWindowProvider focusedWindowProvider = {},
                                  ElementProcess processOfElement = {});

    void startTracking() override;
    void stopTracking() override;
    // Learns from the windows, then answers them most recent first: windows in the recency list (with
    // their focus time), then windows of applications seen activating (latest activation first, window
    // order kept within one time), then the rest in the given order. Never fails.
    std::vector<SwitchableWindow> orderedByRecency(std::vector<SwitchableWindow> windows) override;
    std::vector<SwitchableWindow> orderedByRecencyAhead(std::vector<SwitchableWindow> windows) override;
    void recordImmediateFocus(const SwitchableWindow& window) override;

    void handleWindowFocusEvent(const WindowFocusEvent& event) override;

    // For tests: the parked observations oldest first.
    const std::vector<PendingFocusObservation>& pendingObservationsForTesting() const {
        return pendingFocusObservations_;
    }
    // For tests: the number the next focus observation gets, to reach the end of the numbers.
    void setNextObservationSequenceForTesting(std::uint32_t next) { nextObservationSequence_ = next; }

private:
    // When a window last gained focus: the date it is shown with, and the order it is ranked by.
    struct FocusMark {
        Date timestamp;
        std::uint32_t observationSequence = 0;
    };
    // Everything the tracker knows of one window, kept under its element. The non-empty enumerations
    // since `lastListingEnumeration` (the number of the one that last listed it, or of the last one
    // before it was learnt) have missed it. Observations are numbered from one, so a window never
    // focused has a mark numbered zero. One is kept for every window listed, so its fields are
    // four-byte aligned (the date as its bits): with the element and the table's hash a record takes
    // 32 bytes, as the element's pairing alone would with a record of 16 beside it.
    struct TrackedWindow {
        WindowIdentifier windowIdentifier = 0;
        std::uint32_t lastListingEnumeration = 0;
        std::uint32_t focusObservation = 0;
        std::array<std::uint32_t, 2> focusTimestampBits{};

        bool hasFocusMark() const { return focusObservation != 0; }
        FocusMark focusMark() const;
        void setFocusMark(std::optional<FocusMark> mark);
    };
    // What an immediate focus changed, kept until the desktop confirms it.
    struct UnconfirmedImmediateFocus {
        AXUIElement element;
        WindowIdentifier windowIdentifier = 0;
        ProcessIdentifier processIdentifier = 0;
        Date recordedAt;
        std::optional<FocusMark> previousFocus;
    };

    FocusMark focusMarkNow();
    // The record of `element` for `identifier`: a record that named another window starts afresh.
    TrackedWindow& trackWindow(const AXUIElement& element, WindowIdentifier identifier);
    // The record of the window `unconfirmedImmediateFocus_` names; null once it is forgotten.
    TrackedWindow* recordOf(const UnconfirmedImmediateFocus& focus);
    // Gives the record the mark unless it has a later one already.
    static void markFocusUnlessLater(TrackedWindow& tracked, FocusMark mark);
    // Forgets the records for which `forgotten` holds, and the rest of what is known of their windows.
    template <class Predicate>
    std::vector<WindowIdentifier> forgetWindows(Predicate forgotten);
    // The waiting and withdrawn immediate focuses of windows that are gone.
    void forgetImmediateFocusesOf(const std::unordered_set<WindowIdentifier>& gone);
    void removePendingObservations(const AccessibilityWindowElement& element);
    // Numbers the observations from one again, in their order, once the numbers run out.
    void renumberObservations();
    // Confirms the unconfirmed immediate focus from the focused window now, or withdraws it once it
    // has waited too long.
    void settleImmediateFocus();
    void withdrawImmediateFocus();

    void handleFocusedWindowChanged(const AccessibilityWindowElement& element, ProcessIdentifier process);
    void handleWindowDestroyed(const AccessibilityWindowElement& element);
    void handleProcessTerminated(ProcessIdentifier process);

    // Answers how many records `windows` listed.
    std::size_t registerEnumeratedWindows(const std::vector<SwitchableWindow>& windows);
    // Whether any observation was resolved.
    bool resolvePendingFocusObservations();
    // `listedRecords`: how many records the enumeration listed.
    void reconcileWithEnumeratedWindows(std::size_t listedRecords);
    // With `markedPositions`, the positions in `windows` of every window with a focus mark, in order;
    // without, each window is looked up.
    std::vector<SwitchableWindow> arrangedByRecency(std::vector<SwitchableWindow> windows,
                                                    const std::vector<std::size_t>* markedPositions) const;

    std::shared_ptr<WindowFocusEventSource> windowFocusEventSource_;
    Clock currentDateProvider_;
    FocusedWindowProvider focusedWindowProvider_;
    ElementProcess processOfElement_;
    std::optional<UnconfirmedImmediateFocus> unconfirmedImmediateFocus_;
    // Windows never focused whose immediate focus was withdrawn, oldest first; a few at most.
    std::vector<WindowIdentifier> windowsThatTookNoFocus_;
    static constexpr std::size_t windowsThatTookNoFocusLimit = 32;
    // Keyed by the elements' underlying references, which compare and hash as the elements do (and of
    // which a free slot holds a null one). Flat: it is read once per listed window on every press.
    FlatHashMap<AXUIElement, TrackedWindow> trackedWindowsByAccessibilityElement_;
    FlatHashMap<ProcessIdentifier, Date> applicationActivationTimestampsByProcessIdentifier_;
    std::vector<PendingFocusObservation> pendingFocusObservations_;
    std::uint32_t nextObservationSequence_ = 1;
    // The non-empty enumerations ordered so far (modulo 2^32: only differences are read).
    std::uint32_t enumerationCount_ = 0;
    // Of the windows being ordered: the positions of those with a focus mark (kept between orderings
    // for its room).
    std::vector<std::size_t> markedPositions_;
};

} // namespace wendlo
