#pragma once

#include "platform/FlatHashMap.h"
#include "switcher/SwitcherCore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wendlo {

// A focus change about an element that no enumeration has paired with a window identifier yet.
struct PendingFocusObservation {
    AccessibilityWindowElement windowElement;
    ProcessIdentifier processIdentifier = 0;
    Date observedTimestamp;
    // Where the observation stands among all focus changes the tracker heard of. Unlike the date, it
    // never runs backwards when the clock is set back.
    std::uint64_t observationSequence = 0;
};

// Keeps the order in which windows last had focus. Focus events name Accessibility elements while the
// switcher speaks in window identifiers; the two are joined only by enumerations, so the tracker
// learns element-to-identifier pairs from every `orderedByRecency` call, parks focus changes of
// unknown elements until the next one, and forgets windows that are destroyed, whose process ends, or
// that stay missing from enumerations.
//
// The recency order is that of the windows' last focus marks' observations, most recent first: a
// parked observation resolved later takes the place its observation gives it, so a window focused
// after it stays in front, whatever the clock said at either moment.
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

    // Without a focused-window provider only focus changes confirm an immediate focus.
    MostRecentlyUsedWindowTracker(std::shared_ptr<WindowFocusEventSource> windowFocusEventSource,
                                  Clock currentDateProvider,
                                  FocusedWindowProvider focusedWindowProvider = {});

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

private:
    // When a window last gained focus: the date it is shown with, and the order it is ranked by.
    struct FocusMark {
        Date timestamp;
        std::uint64_t observationSequence = 0;
    };
    // Everything the tracker knows of one window besides its focus mark. `consecutiveAbsenceCount`
    // counts the non-empty enumerations that missed it, and is `listedNow` from the moment the
    // enumeration being ordered lists it until it is reconciled. One is kept for every window listed,
    // most of them never focused, so the marks are kept apart, for the windows that had the focus.
    struct TrackedWindow {
        ProcessIdentifier owningProcessIdentifier = 0;
        int consecutiveAbsenceCount = 0;
    };
    static constexpr int listedNow = -1;
    // What an immediate focus changed, kept until the desktop confirms it.
    struct UnconfirmedImmediateFocus {
        WindowIdentifier windowIdentifier = 0;
        ProcessIdentifier processIdentifier = 0;
        Date recordedAt;
        std::optional<FocusMark> previousFocus;
    };

    FocusMark focusMarkNow() { return {currentDateProvider_(), nextObservationSequence_++}; }
    TrackedWindow& trackWindow(WindowIdentifier identifier, ProcessIdentifier owner);
    // Gives the window the mark unless it has a later one already.
    void markFocusUnlessLater(WindowIdentifier identifier, FocusMark mark);
    void forgetWindows(const std::vector<WindowIdentifier>& identifiers);
    void removePendingObservations(const AccessibilityWindowElement& element);
    // Confirms the unconfirmed immediate focus from the focused window now, or withdraws it once it
    // has waited too long.
    void settleImmediateFocus();
    void withdrawImmediateFocus();

    void handleFocusedWindowChanged(const AccessibilityWindowElement& element, ProcessIdentifier process);
    void handleWindowDestroyed(const AccessibilityWindowElement& element);
    void handleProcessTerminated(ProcessIdentifier process);

    void registerEnumeratedWindows(const std::vector<SwitchableWindow>& windows);
    void resolvePendingFocusObservations();
    void reconcileWithEnumeratedWindows(bool enumeratedAny);
    std::vector<SwitchableWindow> arrangedByRecency(std::vector<SwitchableWindow> windows) const;

    std::shared_ptr<WindowFocusEventSource> windowFocusEventSource_;
    Clock currentDateProvider_;
    FocusedWindowProvider focusedWindowProvider_;
    std::optional<UnconfirmedImmediateFocus> unconfirmedImmediateFocus_;
    // Windows never focused whose immediate focus was withdrawn, oldest first; a few at most.
    std::vector<WindowIdentifier> windowsThatTookNoFocus_;
    static constexpr std::size_t windowsThatTookNoFocusLimit = 32;
    // Flat tables: the two with an entry per listed window are read once per window on every press.
    FlatHashMap<WindowIdentifier, TrackedWindow> trackedWindowsByWindowIdentifier_;
    // The windows that had the focus, with when each last gained it; each has a tracked window.
    FlatHashMap<WindowIdentifier, FocusMark> lastFocusByWindowIdentifier_;
    FlatHashMap<ProcessIdentifier, Date> applicationActivationTimestampsByProcessIdentifier_;
    // Keyed by the elements' underlying references, which compare and hash as the elements do (and of
    // which a free slot holds a null one).
    FlatHashMap<AXUIElement, WindowIdentifier> windowIdentifiersByAccessibilityElement_;
    std::vector<PendingFocusObservation> pendingFocusObservations_;
    std::uint64_t nextObservationSequence_ = 0;
};

} // namespace wendlo
