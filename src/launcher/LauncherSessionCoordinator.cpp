/*
 * Turns launcher input into queries to the active mode and updates of the overlay. Input that
 * changes the query or the mode puts the highlight back to 0 and goes through
 * `refreshLauncherItems`, which asks the mode, cuts the answer to the row limit and publishes;
 * moving the highlight publishes directly. Commit and end both finish in
 * `tearDownLauncherSession`. Beginning while a session is open leaves that session as it is.
 */
#include "launcher/LauncherSessionCoordinator.h"

#include "launcher/UserPerceivedCharacters.h"

#include <optional>

namespace wendlo {

LauncherSessionCoordinator::LauncherSessionCoordinator(
    std::shared_ptr<LauncherMode> windowLauncherMode,
    std::shared_ptr<LauncherMode> installedApplicationLauncherMode,
    std::shared_ptr<SwitcherOverlayPresenting> overlayPresenter)
    : windowLauncherMode_(std::move(windowLauncherMode)),
      installedApplicationLauncherMode_(std::move(installedApplicationLauncherMode)),
      overlayPresenter_(std::move(overlayPresenter)) {}

// Dereferences without a check, so both modes must be non-null from construction on.
LauncherMode& LauncherSessionCoordinator::activeMode() const {
    return activeModeSelection_ == ActiveModeSelection::windows ? *windowLauncherMode_
                                                                : *installedApplicationLauncherMode_;
}

void LauncherSessionCoordinator::beginLauncherSession() {
    if (isLauncherSessionActive_) {
        return;
    }
    isLauncherSessionActive_ = true;
    activeModeSelection_ = ActiveModeSelection::windows;
    // The empty query sent by the refresh is what makes a `WindowLauncherMode` list the windows
    // afresh.
    searchQuery_.clear();
    selectedIndex_ = 0;
    log_.info("launcher session began");
    refreshLauncherItems();
}

void LauncherSessionCoordinator::toggleLauncherMode() {
    if (!isLauncherSessionActive_) {
        return;
    }
    activeModeSelection_ = activeModeSelection_ == ActiveModeSelection::windows
                               ? ActiveModeSelection::installedApplications
                               : ActiveModeSelection::windows;
    searchQuery_.clear();
    selectedIndex_ = 0;
    refreshLauncherItems();
}

void LauncherSessionCoordinator::appendToSearchQuery(const std::string& text) {
    if (!isLauncherSessionActive_ || text.empty()) {
        return;
    }
    searchQuery_ += text;
    selectedIndex_ = 0;
    refreshLauncherItems();
}

void LauncherSessionCoordinator::deleteBackwardInSearchQuery() {
    if (!isLauncherSessionActive_ || searchQuery_.empty()) {
        return;
    }
    // Removing the only character leaves an empty query, so a `WindowLauncherMode` lists its
    // windows again.
    removeLastUserPerceivedCharacter(searchQuery_);
    selectedIndex_ = 0;
    refreshLauncherItems();
}

void LauncherSessionCoordinator::moveLauncherSelection(int step) {
    if (!isLauncherSessionActive_ || visibleItems_.empty()) {
        return;
    }
    const auto count = std::ptrdiff_t(visibleItems_.size());
    // C++ `%` keeps the sign of the dividend, hence the second round. With 3 rows, a step of -1
    // from row 0 gives -1, then 2; a step of 1 from row 2 gives 0.
    selectedIndex_ = ((selectedIndex_ + step) % count + count) % count;
    publishLauncherPresentation();
}

void LauncherSessionCoordinator::commitLauncherSelection() {
    if (!isLauncherSessionActive_) {
        return;
    }
    // Copied, because the teardown clears `visibleItems_`. With no rows the index is still 0, so
    // the range check fails and the commit merely closes the session.
    std::optional<LauncherItem> highlighted;
    if (selectedIndex_ >= 0 && selectedIndex_ < std::ptrdiff_t(visibleItems_.size())) {
        highlighted = visibleItems_[std::size_t(selectedIndex_)];
    }
    // Chosen before the teardown, so that activation afterwards works on locals alone.
    const std::shared_ptr<LauncherMode> mode = activeModeSelection_ == ActiveModeSelection::windows
                                                   ? windowLauncherMode_
                                                   : installedApplicationLauncherMode_;
    tearDownLauncherSession();
    if (highlighted) {
        mode->activateItem(*highlighted);
    }
}

void LauncherSessionCoordinator::endLauncherSession() {
    if (isLauncherSessionActive_) {
        tearDownLauncherSession();
    }
}

void LauncherSessionCoordinator::refreshLauncherItems() {
    std::vector<LauncherItem> items = activeMode().items(searchQuery_);
    if (items.size() > maximumVisibleItemCount) {
        items.resize(maximumVisibleItemCount);
    }
    visibleItems_ = std::move(items);
    if (selectedIndex_ < 0 || selectedIndex_ >= std::ptrdiff_t(visibleItems_.size())) {
        selectedIndex_ = 0;
    }
    publishLauncherPresentation();
}

void LauncherSessionCoordinator::publishLauncherPresentation() {
    const LauncherMode& mode = activeMode();
    overlayPresenter_->presentLauncher(LauncherOverlayPresentation{
        mode.displayName(), mode.searchPlaceholder(), searchQuery_, visibleItems_, selectedIndex_});
}

void LauncherSessionCoordinator::tearDownLauncherSession() {
    // The state is emptied before the overlay is dismissed, so a call arriving during `dismiss`
    // already finds the session closed. The mode selection stays as it was until the next begin
    // resets it.
    isLauncherSessionActive_ = false;
    searchQuery_.clear();
    visibleItems_.clear();
    selectedIndex_ = 0;
    overlayPresenter_->dismiss();
    log_.info("launcher session ended");
}

} // namespace wendlo
