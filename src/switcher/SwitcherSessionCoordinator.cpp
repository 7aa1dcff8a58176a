/*
 * Runs one switcher session from trigger to commit or cancel. beginSession asks candidates for the
 * recency-ordered windows, stores them as the session's list, picks a starting card with
 * initialIndex and hands both to the presenter. Stepping only changes the selected index and tells
 * the presenter, so the list stays as it was at the start. commitSession and cancelSession both
 * clear the state through endSession before they touch the overlay, and only commit goes on to
 * activate a window.
 */
#include "switcher/SwitcherSessionCoordinator.h"

#include "platform/Logging.h"

namespace wendlo {
namespace {

const Logger overlayLog{LogCategory::overlay};

} // namespace

// The two providers may be empty, since each is tested before it is called. The four services are
// dereferenced without a check and must not be null.
SwitcherSessionCoordinator::SwitcherSessionCoordinator(
    std::shared_ptr<WindowEnumerationService> windowEnumerationService,
    std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
    std::shared_ptr<SwitcherOverlayPresenting> overlayPresenter,
    std::shared_ptr<WindowActivationService> windowActivationService,
    FrontmostProcessIdentifierProvider frontmostProcessIdentifierProvider,
    FocusedWindowProvider focusedWindowProvider)
    : windowEnumerationService_(std::move(windowEnumerationService)),
      recencyOrdering_(std::move(recencyOrdering)), overlayPresenter_(std::move(overlayPresenter)),
      windowActivationService_(std::move(windowActivationService)),
      frontmostProcessIdentifierProvider_(std::move(frontmostProcessIdentifierProvider)),
      focusedWindowProvider_(std::move(focusedWindowProvider)) {}

std::optional<std::vector<SwitchableWindow>> SwitcherSessionCoordinator::candidates(SessionScope scope) {
    std::vector<SwitchableWindow> ordered =
        recencyOrdering_->orderedByRecency(windowEnumerationService_->enumerateSwitchableWindows());
    if (scope == SessionScope::allWindows) {
        return ordered;
    }
    const std::optional<ProcessIdentifier> frontmost =
        frontmostProcessIdentifierProvider_ ? frontmostProcessIdentifierProvider_() : std::nullopt;
    // No frontmost process gives nullopt rather than an empty list, so beginSession returns false
    // without logging that there are no windows.
    if (!frontmost) {
        return std::nullopt;
    }
    std::erase_if(ordered, [&](const SwitchableWindow& window) {
        return window.owningProcessIdentifier != *frontmost;
    });
    return ordered;
}

bool SwitcherSessionCoordinator::beginSession(SessionScope scope, InitialSelection selection) {
    if (isSessionActive_) {
        return true;
    }
    std::optional<std::vector<SwitchableWindow>> windows = candidates(scope);
    if (!windows) {
        return false;
    }
    if (windows->empty()) {
        overlayLog.info("switcher session not started — no switchable windows");
        return false;
    }
    // Stored before initialIndex runs, because that reads the list back through sessionWindows()
    // and, past the empty check above, can count on at least one card.
    sessionWindows_ = shareSwitchableWindows(std::move(*windows));
    isSessionActive_ = true;
    selectedIndex_ = initialIndex(selection);
    overlayPresenter_->presentSwitcher(sessionWindows_, selectedIndex_);
    return true;
}

// The most recent card is normally the focused window, and the one before it is where the person
// wants to go back to. From a window that is no card (the program's own, a dialog, the desktop) the
// most recent card is itself the window the person came from.
std::ptrdiff_t SwitcherSessionCoordinator::initialIndex(InitialSelection selection) const {
    const std::vector<SwitchableWindow>& windows = sessionWindows();
    const auto count = static_cast<std::ptrdiff_t>(windows.size());
    if (selection == InitialSelection::leastRecentlyUsedWindow) {
        return count - 1;
    }
    if (count < 2) {
        return 0;
    }
    if (!focusedWindowProvider_) {
        return 1;
    }
    // An unknown focused window counts as one that is not listed, so the first card is chosen.
    const std::optional<FocusedWindow> focused = focusedWindowProvider_();
    return focused && focused->element == windows.front().accessibilityElement ? 1 : 0;
}

void SwitcherSessionCoordinator::advanceSelection(int step) {
    if (!isSessionActive_ || sessionWindows().empty()) {
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(sessionWindows().size());
    // The added count keeps the result in range for negative steps, as % takes the sign of its
    // left side: with 3 cards, index 0 and step -1 give -1, then 2, and 2 % 3 stays 2.
    selectedIndex_ = ((selectedIndex_ + step) % count + count) % count;
    overlayPresenter_->updateSelection(selectedIndex_);
}

void SwitcherSessionCoordinator::moveSelection(SwitcherSelectionDirection direction) {
    const bool backwards =
        direction == SwitcherSelectionDirection::left || direction == SwitcherSelectionDirection::up;
    advanceSelection(backwards ? -1 : +1);
}

void SwitcherSessionCoordinator::commitSession() {
    if (!isSessionActive_) {
        return;
    }
    // A copy, because `windows` refers into the list that endSession lets go of; a reference could
    // dangle by the time activateWindow runs.
    std::optional<SwitchableWindow> selected;
    const std::vector<SwitchableWindow>& windows = sessionWindows();
    if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<std::ptrdiff_t>(windows.size())) {
        selected = windows[static_cast<std::size_t>(selectedIndex_)];
    }
    endSession();
    overlayPresenter_->dismiss();
    if (selected) {
        windowActivationService_->activateWindow(*selected);
    }
}

void SwitcherSessionCoordinator::cancelSession() {
    if (!isSessionActive_) {
        return;
    }
    endSession();
    overlayPresenter_->dismiss();
}

void SwitcherSessionCoordinator::endSession() {
    isSessionActive_ = false;
    // Released, not just emptied: what the presenter no longer holds is freed now, not at the next
    // session.
    sessionWindows_.reset();
    selectedIndex_ = 0;
}

} // namespace wendlo
