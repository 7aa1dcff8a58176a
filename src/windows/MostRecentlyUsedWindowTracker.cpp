/*
 * Remembers when windows last had the focus and arranges an enumerated list by it. Focus events
 * and recordImmediateFocus mark records keyed by Accessibility element; a focus on an element with
 * no record is parked until an enumeration teaches the tracker that window. Marks carry numbers
 * from one shared counter, and those numbers, not the dates, decide the order. orderedByRecency
 * settles the unconfirmed focus, registers the list, resolves parked observations, forgets
 * long-absent windows and then arranges, in that order because later steps read what earlier ones
 * wrote. Unmarked windows follow by their application's last activation, then the rest.
 */
#include "windows/MostRecentlyUsedWindowTracker.h"

#include "platform/Logging.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_set>

namespace wendlo {

namespace {

const Logger log{LogCategory::recencyTracking};

const AXUIElement& keyOf(const AccessibilityWindowElement& element) {
    return element.underlyingElement();
}

} // namespace

// Callers test hasFocusMark first: an unmarked record reads back as sequence 0 at the reference
// date. The date is kept as two 32-bit halves, which need four-byte alignment where a double may
// need eight; bit_cast restores the same bits.
MostRecentlyUsedWindowTracker::FocusMark MostRecentlyUsedWindowTracker::TrackedWindow::focusMark() const {
    return {Date::fromSecondsSinceReferenceDate(std::bit_cast<double>(focusTimestampBits)), focusObservation};
}

void MostRecentlyUsedWindowTracker::TrackedWindow::setFocusMark(std::optional<FocusMark> mark) {
    focusObservation = mark ? mark->observationSequence : 0;
    focusTimestampBits =
        std::bit_cast<std::array<std::uint32_t, 2>>(mark ? mark->timestamp.secondsSinceReferenceDate() : 0.0);
}

// The two functions at the end may be empty. Without focusedWindowProvider an immediate focus is
// confirmed by events alone; without processOfElement the windows of a terminated process stay
// until they are reported destroyed or reconciliation drops them.
MostRecentlyUsedWindowTracker::MostRecentlyUsedWindowTracker(
    std::shared_ptr<WindowFocusEventSource> windowFocusEventSource, Clock currentDateProvider,
    FocusedWindowProvider focusedWindowProvider, ElementProcess processOfElement)
    : windowFocusEventSource_(std::move(windowFocusEventSource)),
      currentDateProvider_(std::move(currentDateProvider)),
      focusedWindowProvider_(std::move(focusedWindowProvider)),
      processOfElement_(std::move(processOfElement)) {}

void MostRecentlyUsedWindowTracker::startTracking() {
    windowFocusEventSource_->startObserving();
    log.debug("Started most-recently-used window tracking");
}

// Records, marks and parked observations are kept, so tracking can resume with the same order.
void MostRecentlyUsedWindowTracker::stopTracking() {
    windowFocusEventSource_->stopObserving();
    log.debug("Stopped most-recently-used window tracking");
}

// Each call uses up a number. The marks are renumbered before the counter's largest value is
// handed out, so it does not wrap to 0, the value for no mark. Renumbering rewrites stored marks,
// so a mark held in a local variable across this call would go stale.
MostRecentlyUsedWindowTracker::FocusMark MostRecentlyUsedWindowTracker::focusMarkNow() {
    if (nextObservationSequence_ == std::numeric_limits<std::uint32_t>::max()) {
        renumberObservations();
    }
    return {currentDateProvider_(), nextObservationSequence_++};
}

// Four billion focus changes from the start: the marks keep their order and are numbered from one.
void MostRecentlyUsedWindowTracker::renumberObservations() {
    // Every place that stores a sequence has to be collected here, or its number would be compared
    // with ones from a different numbering. The pointers stay valid because no record or
    // observation is added or removed until the function ends.
    std::vector<std::uint32_t*> numbers;
    trackedWindowsByAccessibilityElement_.forEach([&](const AXUIElement&, TrackedWindow& tracked) {
        if (tracked.hasFocusMark()) {
            numbers.push_back(&tracked.focusObservation);
        }
    });
    for (PendingFocusObservation& observation : pendingFocusObservations_) {
        numbers.push_back(&observation.observationSequence);
    }
    if (unconfirmedImmediateFocus_ && unconfirmedImmediateFocus_->previousFocus) {
        numbers.push_back(&unconfirmedImmediateFocus_->previousFocus->observationSequence);
    }
    std::sort(numbers.begin(), numbers.end(),
              [](const std::uint32_t* left, const std::uint32_t* right) { return *left < *right; });
    std::uint32_t next = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t* number : numbers) {
        // Equal numbers stay equal: 7, 7, 12 become 1, 1, 2, and the counter goes on from 3. The
        // test for next being 0 makes the first number count even if it equals the initial value
        // of previous.
        next += (next == 0 || *number != previous) ? 1 : 0;
        previous = *number;
        *number = next;
    }
    nextObservationSequence_ = next + 1;
    log.debug("Renumbered %ld focus observations", static_cast<long>(numbers.size()));
}

MostRecentlyUsedWindowTracker::TrackedWindow&
MostRecentlyUsedWindowTracker::trackWindow(const AXUIElement& element, WindowIdentifier identifier) {
    // Finds or creates the element's record. A different identifier means the record is new or the
    // element now stands for another window, so it starts afresh without a mark, listed as of the
    // latest counted enumeration and thus not yet absent.
    TrackedWindow& tracked = trackedWindowsByAccessibilityElement_[element];
    if (tracked.windowIdentifier != identifier) {
        tracked = TrackedWindow{identifier, enumerationCount_};
    }
    return tracked;
}

MostRecentlyUsedWindowTracker::TrackedWindow*
MostRecentlyUsedWindowTracker::recordOf(const UnconfirmedImmediateFocus& focus) {
    // Gives null once the record has been forgotten or its element has come to stand for another
    // window; the mark in such a record is not this focus's to change.
    TrackedWindow* tracked = trackedWindowsByAccessibilityElement_.find(focus.element);
    return tracked && tracked->windowIdentifier == focus.windowIdentifier ? tracked : nullptr;
}

// Marks the chosen window at once, ahead of any event, and keeps its former mark so that
// withdrawImmediateFocus can undo it. A second call replaces the waiting focus, whose mark then
// stays.
void MostRecentlyUsedWindowTracker::recordImmediateFocus(const SwitchableWindow& window) {
    const AXUIElement& element = keyOf(window.accessibilityElement);
    TrackedWindow& tracked = trackWindow(element, window.windowIdentifier);
    unconfirmedImmediateFocus_ = UnconfirmedImmediateFocus{
        element, window.windowIdentifier, window.owningProcessIdentifier, currentDateProvider_(),
        tracked.hasFocusMark() ? std::optional(tracked.focusMark()) : std::nullopt};
    // Taken after the former mark is stored in unconfirmedImmediateFocus_: if this call renumbers,
    // the stored mark is renumbered with the rest.
    tracked.setFocusMark(focusMarkNow());
    log.debug("Recorded immediate focus of window %u", window.windowIdentifier);
}

// The focus may sit in a dialog of the window (a modal one takes it from its owner), so the
// application having it counts as the window having it.
void MostRecentlyUsedWindowTracker::settleImmediateFocus() {
    // Ends in one of three ways: confirmed and forgotten, withdrawn once the limit is reached, or
    // left waiting for the next call.
    if (!unconfirmedImmediateFocus_) {
        return;
    }
    if (focusedWindowProvider_) {
        const std::optional<FocusedWindow> focused = focusedWindowProvider_();
        if (focused && focused->processIdentifier == unconfirmedImmediateFocus_->processIdentifier) {
            unconfirmedImmediateFocus_.reset();
            return;
        }
    }
    if (currentDateProvider_().secondsSince(unconfirmedImmediateFocus_->recordedAt) >=
        immediateFocusConfirmationLimit) {
        withdrawImmediateFocus();
    }
}

void MostRecentlyUsedWindowTracker::withdrawImmediateFocus() {
    const UnconfirmedImmediateFocus withdrawn = *unconfirmedImmediateFocus_;
    unconfirmedImmediateFocus_.reset();
    TrackedWindow* tracked = recordOf(withdrawn);
    if (!tracked || !tracked->hasFocusMark()) {
        return; // forgotten meanwhile
    }
    // With no former mark this clears the record's mark. A window marked 5 and then 9 goes back to
    // 5.
    tracked->setFocusMark(withdrawn.previousFocus);
    // Only a window with no former mark is noted, and once; arrangedByRecency puts such windows
    // last among those with neither a mark nor an application activation. Past the limit the
    // oldest note is dropped.
    if (!withdrawn.previousFocus && std::find(windowsThatTookNoFocus_.begin(), windowsThatTookNoFocus_.end(),
                                              withdrawn.windowIdentifier) == windowsThatTookNoFocus_.end()) {
        windowsThatTookNoFocus_.push_back(withdrawn.windowIdentifier);
        if (windowsThatTookNoFocus_.size() > windowsThatTookNoFocusLimit) {
            windowsThatTookNoFocus_.erase(windowsThatTookNoFocus_.begin());
        }
    }
    log.debug("Window %u did not take the focus; its place in the recency stack is restored",
              withdrawn.windowIdentifier);
}

// A parked observation can be older than focus changes recorded since; putting it in front regardless
// would make the window the user left look like the current one. Dates cannot tell which came first
// once the clock has been set back, so the observation order decides.
void MostRecentlyUsedWindowTracker::markFocusUnlessLater(TrackedWindow& tracked, FocusMark mark) {
    // A record at 6 keeps its mark against a parked 4; an unmarked one holds 0 and takes it.
    if (tracked.focusObservation < mark.observationSequence) {
        tracked.setFocusMark(mark);
    }
}

template <class Predicate>
std::vector<WindowIdentifier> MostRecentlyUsedWindowTracker::forgetWindows(Predicate forgotten) {
    // Holds the identifier of each erased record, so a window known under two elements can appear
    // twice.
    std::vector<WindowIdentifier> identifiers;
    trackedWindowsByAccessibilityElement_.eraseIf(
        [&](const AXUIElement& element, const TrackedWindow& tracked) {
            if (!forgotten(element, tracked)) {
                return false;
            }
            identifiers.push_back(tracked.windowIdentifier);
            return true;
        });
    if (identifiers.empty() || (windowsThatTookNoFocus_.empty() && !unconfirmedImmediateFocus_)) {
        return identifiers;
    }
    // A window still listed under another element is not gone.
    std::unordered_set<WindowIdentifier> gone(identifiers.begin(), identifiers.end());
    trackedWindowsByAccessibilityElement_.forEach(
        [&](const AXUIElement&, const TrackedWindow& tracked) { gone.erase(tracked.windowIdentifier); });
    forgetImmediateFocusesOf(gone);
    return identifiers;
}

void MostRecentlyUsedWindowTracker::forgetImmediateFocusesOf(
    const std::unordered_set<WindowIdentifier>& gone) {
    std::erase_if(windowsThatTookNoFocus_,
                  [&](WindowIdentifier identifier) { return gone.contains(identifier); });
    if (unconfirmedImmediateFocus_ && gone.contains(unconfirmedImmediateFocus_->windowIdentifier)) {
        unconfirmedImmediateFocus_.reset();
    }
}

void MostRecentlyUsedWindowTracker::removePendingObservations(const AccessibilityWindowElement& element) {
    std::erase_if(pendingFocusObservations_, [&](const PendingFocusObservation& observation) {
        return observation.windowElement == element;
    });
}

void MostRecentlyUsedWindowTracker::handleWindowFocusEvent(const WindowFocusEvent& event) {
    switch (event.kind) {
    case WindowFocusEvent::Kind::focusedWindowChanged:
        if (event.element) {
            handleFocusedWindowChanged(*event.element, event.processIdentifier);
        }
        break;
    case WindowFocusEvent::Kind::applicationActivated:
        // The activation touches no window's mark; arrangedByRecency uses its date for windows of
        // the process that have none.
        applicationActivationTimestampsByProcessIdentifier_[event.processIdentifier] = currentDateProvider_();
        break;
    case WindowFocusEvent::Kind::windowDestroyed:
        if (event.element) {
            handleWindowDestroyed(*event.element);
        }
        break;
    case WindowFocusEvent::Kind::processTerminated:
        handleProcessTerminated(event.processIdentifier);
        break;
    case WindowFocusEvent::Kind::windowCreated:
    case WindowFocusEvent::Kind::windowMinimized:
    case WindowFocusEvent::Kind::windowDeminimized:
        break;
    }
}

void MostRecentlyUsedWindowTracker::handleFocusedWindowChanged(const AccessibilityWindowElement& element,
                                                               ProcessIdentifier process) {
    // The focus may pass through other windows first (a window manager focusing one of the desktop
    // it switches to); only its arrival in the application settles the wait.
    TrackedWindow* arrived = nullptr;
    if (unconfirmedImmediateFocus_ && unconfirmedImmediateFocus_->processIdentifier == process) {
        arrived = recordOf(*unconfirmedImmediateFocus_);
        unconfirmedImmediateFocus_.reset();
    }
    // Uses find rather than an insertion: the event brings no window identifier, so a record
    // cannot be made from it.
    if (TrackedWindow* known = trackedWindowsByAccessibilityElement_.find(keyOf(element))) {
        known->setFocusMark(focusMarkNow());
        return;
    }
    // A window no enumeration lists (a modal dialog of the chosen window): the window it belongs to
    // is where the focus is, ahead of whatever the focus passed through.
    if (arrived && arrived->hasFocusMark()) {
        arrived->setFocusMark(focusMarkNow());
    }
    removePendingObservations(element);
    // Numbered after the arrived window's mark, so the parked element ranks ahead of it if an
    // enumeration lists it later: 8 for the arrived window, for example, and 9 for this one.
    const FocusMark mark = focusMarkNow();
    pendingFocusObservations_.push_back({element, process, mark.timestamp, mark.observationSequence});
    // The newest observations are at the back, so the excess comes off the front.
    if (pendingFocusObservations_.size() > pendingFocusObservationLimit) {
        const auto excess =
            static_cast<std::ptrdiff_t>(pendingFocusObservations_.size() - pendingFocusObservationLimit);
        pendingFocusObservations_.erase(pendingFocusObservations_.begin(),
                                        pendingFocusObservations_.begin() + excess);
    }
}

void MostRecentlyUsedWindowTracker::handleWindowDestroyed(const AccessibilityWindowElement& element) {
    // A window not yet enumerated has no record but may have a parked observation, so this comes
    // before the early return.
    removePendingObservations(element);
    const TrackedWindow* known = trackedWindowsByAccessibilityElement_.find(keyOf(element));
    if (!known) {
        return;
    }
    const WindowIdentifier identifier = known->windowIdentifier;
    // A record of the window under an element it had before is never listed again: reconciling
    // forgets it.
    trackedWindowsByAccessibilityElement_.erase(keyOf(element));
    forgetImmediateFocusesOf({identifier});
    log.debug("Purged destroyed window %u from the recency stack", identifier);
}

void MostRecentlyUsedWindowTracker::handleProcessTerminated(ProcessIdentifier process) {
    std::erase_if(pendingFocusObservations_, [&](const PendingFocusObservation& observation) {
        return observation.processIdentifier == process;
    });
    // The system reuses process identifiers; a stale date would rank the windows of a later
    // process.
    applicationActivationTimestampsByProcessIdentifier_.erase(process);
    // Parked observations and activations hold the process themselves, but a record does not;
    // without the lookup its windows are left for reconciliation.
    if (!processOfElement_) {
        return;
    }
    const std::vector<WindowIdentifier> owned =
        forgetWindows([&](const AXUIElement& element, const TrackedWindow&) {
            return processOfElement_(element) == process;
        });
    if (owned.empty()) {
        return;
    }
    log.debug("Purged %ld windows of terminated process %d", static_cast<long>(owned.size()), process);
}

std::vector<SwitchableWindow>
MostRecentlyUsedWindowTracker::orderedByRecency(std::vector<SwitchableWindow> windows) {
    // Settling first lets a withdrawn mark drop out before positions are noted; registering next
    // creates the records that parked observations can resolve to.
    settleImmediateFocus();
    const std::size_t listedRecords = registerEnumeratedWindows(windows);
    const bool resolvedAny = resolvePendingFocusObservations();
    reconcileWithEnumeratedWindows(listedRecords);
    // The positions were noted before resolving. If that resolved anything, a window may have
    // gained its first mark since, so null makes arrangedByRecency look up every window.
    return arrangedByRecency(std::move(windows), resolvedAny ? nullptr : &markedPositions_);
}

// Learns the listed windows' elements and places the focus observations they resolve, as a press's
// enumeration does, but leaves every absence count as it was.
std::vector<SwitchableWindow>
MostRecentlyUsedWindowTracker::orderedByRecencyAhead(std::vector<SwitchableWindow> windows) {
    settleImmediateFocus();
    markedPositions_.clear();
    for (std::size_t position = 0; position < windows.size(); ++position) {
        const SwitchableWindow& window = windows[position];
        // enumerationCount_ is not advanced, so known windows missing from this list grow no more
        // absent.
        if (trackWindow(keyOf(window.accessibilityElement), window.windowIdentifier).hasFocusMark()) {
            markedPositions_.push_back(position);
        }
    }
    const bool resolvedAny = resolvePendingFocusObservations();
    return arrangedByRecency(std::move(windows), resolvedAny ? nullptr : &markedPositions_);
}

// Each listed window's record takes the enumeration's number, so that reconciling tells the listed
// windows from the others without a set of them (and without reading them when none is missing), and
// the positions of those that had the focus are noted for the arrangement.
std::size_t
MostRecentlyUsedWindowTracker::registerEnumeratedWindows(const std::vector<SwitchableWindow>& windows) {
    markedPositions_.clear();
    // An empty list is not counted, so a failed enumeration ages no record; the 0 makes
    // reconcileWithEnumeratedWindows return at once.
    if (windows.empty()) {
        return 0;
    }
    const std::uint32_t enumeration = ++enumerationCount_;
    std::size_t listedRecords = 0;
    for (std::size_t position = 0; position < windows.size(); ++position) {
        const SwitchableWindow& window = windows[position];
        TrackedWindow& tracked = trackedWindowsByAccessibilityElement_[keyOf(window.accessibilityElement)];
        if (tracked.windowIdentifier != window.windowIdentifier) {
            // One less than the current number, so that the test below counts the new record: in
            // enumeration 7 it is set to 6, then to 7, and listedRecords grows by one.
            tracked = TrackedWindow{window.windowIdentifier, enumeration - 1}; // learnt now, or afresh
        }
        // A record met twice with the same identifier counts once, keeping the total comparable
        // with the number of records held.
        if (tracked.lastListingEnumeration != enumeration) {
            tracked.lastListingEnumeration = enumeration;
            ++listedRecords;
        }
        // Positions go in ascending, which the single cursor in arrangedByRecency relies on.
        if (tracked.hasFocusMark()) {
            markedPositions_.push_back(position);
        }
    }
    return listedRecords;
}

bool MostRecentlyUsedWindowTracker::resolvePendingFocusObservations() {
    if (pendingFocusObservations_.empty()) {
        return false;
    }
    const std::size_t pendingBefore = pendingFocusObservations_.size();
    std::vector<PendingFocusObservation> stillPending;
    for (const PendingFocusObservation& observation : pendingFocusObservations_) {
        TrackedWindow* known = trackedWindowsByAccessibilityElement_.find(keyOf(observation.windowElement));
        if (!known) {
            stillPending.push_back(observation);
            continue;
        }
        // A later mark on the record wins, yet the observation is used up and the function answers
        // true; that costs extra lookups and does not change the order.
        markFocusUnlessLater(*known, {observation.observedTimestamp, observation.observationSequence});
        log.debug("Resolved pending focus observation to window %u", known->windowIdentifier);
    }
    pendingFocusObservations_ = std::move(stillPending);
    return pendingFocusObservations_.size() < pendingBefore;
}

void MostRecentlyUsedWindowTracker::reconcileWithEnumeratedWindows(std::size_t listedRecords) {
    if (listedRecords == 0 || listedRecords == trackedWindowsByAccessibilityElement_.size()) {
        return; // nothing enumerated, or nothing missing
    }
    const std::vector<WindowIdentifier> purged =
        forgetWindows([this](const AXUIElement&, const TrackedWindow& tracked) {
            // Last listed by enumeration 10 with the counter at 12, a window has missed two.
            // Unsigned subtraction keeps this right when the counter wraps.
            return enumerationCount_ - tracked.lastListingEnumeration >=
                   std::uint32_t(reconciliationAbsenceThreshold);
        });
    if (purged.empty()) {
        return;
    }
    log.debug("Reconciliation purged %ld windows absent from %ld consecutive enumerations",
              static_cast<long>(purged.size()), static_cast<long>(reconciliationAbsenceThreshold));
}

// Orders positions in `windows` rather than windows, so that each window is moved once, straight
// into its place in the same list. Ranking the listed windows by their marks' observations, latest
// first, gives the recency order, and each window is looked up once.
std::vector<SwitchableWindow>
MostRecentlyUsedWindowTracker::arrangedByRecency(std::vector<SwitchableWindow> windows,
                                                 const std::vector<std::size_t>* markedPositions) const {
    struct RankedWindow {
        FocusMark lastFocus;
        std::size_t index;
    };
    struct FallbackWindow {
        Date activation;
        std::size_t index;
    };
    std::vector<RankedWindow> ranked;
    std::vector<FallbackWindow> fallback;
    std::vector<std::size_t> rest;
    rest.reserve(windows.size());
    std::size_t nextMarked = 0;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const SwitchableWindow& window = windows[index];
        // Only the windows known to have a mark are looked up, when they are known.
        const bool mayHaveMark = !markedPositions || (nextMarked < markedPositions->size() &&
                                                      (*markedPositions)[nextMarked] == index);
        nextMarked += mayHaveMark && markedPositions ? 1 : 0;
        const TrackedWindow* tracked =
            mayHaveMark ? trackedWindowsByAccessibilityElement_.find(keyOf(window.accessibilityElement))
                        : nullptr;
        // The identifier is compared again because two listed windows may share an element, whose
        // record then holds the later one's identifier.
        if (tracked && tracked->hasFocusMark() && tracked->windowIdentifier == window.windowIdentifier) {
            ranked.push_back({tracked->focusMark(), index});
        } else if (const Date* activation = applicationActivationTimestampsByProcessIdentifier_.find(
                       window.owningProcessIdentifier)) {
            fallback.push_back({*activation, index});
        } else {
            rest.push_back(index);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& left, const auto& right) {
        return left.lastFocus.observationSequence > right.lastFocus.observationSequence;
    });
    // Windows of one application share an activation date; comparing indexes then keeps their list
    // order, which std::sort alone does not promise.
    std::sort(fallback.begin(), fallback.end(), [](const auto& left, const auto& right) {
        return left.activation != right.activation ? left.activation > right.activation
                                                   : left.index < right.index;
    });
    // `order[position]` is the index of the window that goes to `position`; the windows are then
    // moved along each cycle of that permutation, in the list they came in.
    std::vector<std::size_t> order;
    order.reserve(windows.size());
    for (const RankedWindow& entry : ranked) {
        order.push_back(entry.index);
    }
    for (const FallbackWindow& entry : fallback) {
        order.push_back(entry.index);
    }
    // Runs before any window is moved, since the indexes still refer to the incoming list. Both
    // halves keep their order.
    if (!windowsThatTookNoFocus_.empty()) {
        std::stable_partition(rest.begin(), rest.end(), [&](std::size_t index) {
            return std::find(windowsThatTookNoFocus_.begin(), windowsThatTookNoFocus_.end(),
                             windows[index].windowIdentifier) == windowsThatTookNoFocus_.end();
        });
    }
    order.insert(order.end(), rest.begin(), rest.end());
    constexpr std::size_t placed = std::numeric_limits<std::size_t>::max();
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start || order[start] == placed) {
            continue;
        }
        // With windows A, B, C and order 2, 0, 1: A is held, C moves to 0, B to 2, and A goes to
        // 1, giving C, A, B. Each step fills the slot the previous one emptied.
        SwitchableWindow held = std::move(windows[start]);
        for (std::size_t position = start;;) {
            const std::size_t source = order[position];
            order[position] = placed;
            if (source == start) {
                windows[position] = std::move(held);
                break;
            }
            windows[position] = std::move(windows[source]);
            position = source;
        }
    }
    // Ranked windows fill the first positions in the same order, so one index serves both lists.
    // Other windows keep the timestamp they came with.
    for (std::size_t position = 0; position < ranked.size(); ++position) {
        windows[position].lastFocusedTimestamp = ranked[position].lastFocus.timestamp;
    }
    return windows;
}

} // namespace wendlo
