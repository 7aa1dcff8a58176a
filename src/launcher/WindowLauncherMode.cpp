/*
 * Answers launcher queries from a snapshot of the open windows and passes the chosen window on for
 * activation. One pass over the windows fills the prepared candidates and the identifier map, and
 * windows and candidates share their indexes. A query scores the candidates, sorts the hits and
 * turns their indexes back into rows. Activation goes from a row's identifier through the map to
 * the window, so it depends on the last listing.
 */
#include "launcher/WindowLauncherMode.h"

#include "launcher/LauncherMatchScore.h"
#include "launcher/ScoredMatch.h"

#include <unordered_map>

namespace wendlo {

WindowLauncherMode::WindowLauncherMode(std::shared_ptr<WindowEnumerationService> windowEnumerationService,
                                       std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                                       std::shared_ptr<WindowActivationService> windowActivationService,
                                       std::shared_ptr<Workspace> workspace,
                                       std::shared_ptr<AlertSound> alertSound)
    : windowEnumerationService_(std::move(windowEnumerationService)),
      recencyOrdering_(std::move(recencyOrdering)),
      windowActivationService_(std::move(windowActivationService)), workspace_(std::move(workspace)),
      alertSound_(std::move(alertSound)) {}

std::string WindowLauncherMode::itemIdentifier(const SwitchableWindow& window) {
    return "window-" + std::to_string(window.windowIdentifier);
}

void WindowLauncherMode::listWindows() {
    listedWindows_ =
        recencyOrdering_->orderedByRecency(windowEnumerationService_->enumerateSwitchableWindows());
    // Both are rebuilt with the new window list, since old positions would point at other windows
    // or past its end.
    listedWindowsByItemIdentifier_.clear();
    listedCandidates_.clear();
    listedCandidates_.reserve(listedWindows_.size());
    std::unordered_map<ProcessIdentifier, ImageReference> iconsByProcess;
    for (std::size_t index = 0; index < listedWindows_.size(); ++index) {
        const SwitchableWindow& window = listedWindows_[index];
        // A process without a running application keeps a null entry, so its other windows do not
        // ask the workspace again.
        auto [icon, firstOfProcess] = iconsByProcess.try_emplace(window.owningProcessIdentifier);
        if (firstOfProcess) {
            const auto application = workspace_->runningApplication(window.owningProcessIdentifier);
            icon->second = application ? application->icon : nullptr;
        }
        // For application "Mail" and title "Inbox" the text has 10 characters: "mail" scores 10000
        // - 10 = 9990, "inbox" 5000 - 5 = 4995.
        ListedCandidate candidate{
            FoldedSearchText(window.owningApplicationName + " " + std::string(window.windowTitle)),
            itemIdentifier(window), icon->second};
        // Runs before the candidate is moved away, as it reads the identifier. A repeated
        // identifier keeps its first position.
        listedWindowsByItemIdentifier_.try_emplace(candidate.itemIdentifier, index);
        listedCandidates_.push_back(std::move(candidate));
    }
}

std::vector<LauncherItem> WindowLauncherMode::items(const std::string& query) {
    if (query.empty() || listedWindows_.empty()) {
        listWindows();
    }
    const FoldedSearchText foldedQuery(query);
    std::vector<ScoredMatch> matches;
    matches.reserve(listedCandidates_.size());
    for (std::size_t index = 0; index < listedCandidates_.size(); ++index) {
        if (const auto score = launcherMatchScore(foldedQuery, listedCandidates_[index].searchText)) {
            matches.push_back({*score, index});
        }
    }
    sortBestFirst(matches);
    std::vector<LauncherItem> items;
    items.reserve(matches.size());
    for (const ScoredMatch& match : matches) {
        items.push_back(makeItem(match.index));
    }
    return items;
}

// `listedIndex` must come from the current listing; it is not range-checked here.
LauncherItem WindowLauncherMode::makeItem(std::size_t listedIndex) const {
    const SwitchableWindow& window = listedWindows_[listedIndex];
    const ListedCandidate& candidate = listedCandidates_[listedIndex];
    return LauncherItem{candidate.itemIdentifier,
                        window.windowTitle.empty() ? window.owningApplicationName
                                                   : std::string(window.windowTitle),
                        window.owningApplicationName, candidate.icon};
}

void WindowLauncherMode::activateItem(const LauncherItem& item) {
    // Rows are ordered by score, so only the identifier leads back to the window. Finding it shows
    // that the window was in the last listing, not that it is still open.
    const auto found = listedWindowsByItemIdentifier_.find(item.identifier);
    if (found == listedWindowsByItemIdentifier_.end()) {
        log_.error("launcher window item is stale; nothing activated");
        alertSound_->beep();
        return;
    }
    windowActivationService_->activateWindow(listedWindows_[found->second]);
}

} // namespace wendlo
