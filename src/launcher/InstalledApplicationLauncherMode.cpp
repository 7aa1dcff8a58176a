/*
 * Answers launcher queries with the installed applications and opens the chosen one. A query first
 * makes sure the scan of the application folders is recent; a new scan also prepares each
 * application's name, folded search text, sort key, subtitle and icon, so that a query in between
 * only scores, sorts and copies. The list of bundle paths and the list of prepared applications
 * run in parallel: one index means the same application in both, so they must be rebuilt together
 * and in the same order.
 */
#include "launcher/InstalledApplicationLauncherMode.h"

#include "launcher/LauncherMatchScore.h"
#include "launcher/ScoredMatch.h"
#include "platform/PathComponents.h"

#include <algorithm>

namespace wendlo {

InstalledApplicationLauncherMode::InstalledApplicationLauncherMode(std::shared_ptr<FileManager> fileManager,
                                                                   std::shared_ptr<Workspace> workspace,
                                                                   std::shared_ptr<AlertSound> alertSound,
                                                                   Clock currentDate)
    : fileManager_(std::move(fileManager)), workspace_(std::move(workspace)),
      alertSound_(std::move(alertSound)), currentDate_(std::move(currentDate)) {
    // A trailing slash is dropped so that "/home/me/" gives "/home/me/Applications" without a
    // double slash. The size test keeps a lone "/" from becoming empty.
    std::string home = fileManager_->homeDirectoryForCurrentUser();
    if (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    searchedDirectoryLocators_ = {"/Applications", "/Applications/Utilities", "/System/Applications",
                                  "/System/Applications/Utilities",
                                  (home == "/" ? "" : home) + "/Applications"};
}

// A clock set back before the scan does not keep the cache alive until it catches up again.
bool InstalledApplicationLauncherMode::isCacheFresh(Date now) const {
    // Nothing has been scanned yet, so the first query always scans.
    if (!cacheScanDate_) {
        return false;
    }
    const double age = now.secondsSince(*cacheScanDate_);
    // An age of exactly the lifetime already counts as stale.
    return age >= 0 && age < scanCacheLifetime;
}

// The reference is to the member that the next scan replaces, so callers should use it at once and
// not keep it across another call.
const std::vector<std::string>& InstalledApplicationLauncherMode::installedApplicationLocators() {
    if (isCacheFresh(currentDate_())) {
        return cachedApplicationLocators_;
    }
    cachedApplicationLocators_ = scanSearchedDirectories();
    // The clock is read again so that the lifetime runs from the end of the scan, however long the
    // scan took. The preparation below reads the new paths and therefore has to follow their
    // assignment.
    cacheScanDate_ = currentDate_();
    log_.info("scanned %{public}ld installed applications", long(cachedApplicationLocators_.size()));
    prepareInstalledApplications();
    return cachedApplicationLocators_;
}

std::vector<std::string> InstalledApplicationLauncherMode::scanSearchedDirectories() const {
    std::vector<std::string> bundles;
    for (const std::string& folder : searchedDirectoryLocators_) {
        const auto contents =
            fileManager_->contentsOfDirectory(folder, DirectoryEnumerationOption::skipsHiddenFiles);
        // A folder that cannot be listed is passed over, and the others still count. If none can
        // be listed, the empty result is cached like any other.
        if (!contents) {
            continue;
        }
        std::copy_if(contents->begin(), contents->end(), std::back_inserter(bundles),
                     [](const std::string& entry) { return pathExtension(entry) == "app"; });
    }
    return bundles;
}

void InstalledApplicationLauncherMode::prepareInstalledApplications() {
    installedApplications_.clear();
    installedApplications_.reserve(cachedApplicationLocators_.size());
    for (const std::string& bundle : cachedApplicationLocators_) {
        std::string name = applicationDisplayName(bundle);
        // The search text and the sort key are both made from the name, so they must be ready
        // before it is moved into the entry below.
        FoldedSearchText searchText(name);
        std::string sortKey = collation_.sortKey(name);
        installedApplications_.push_back({std::move(name), std::move(searchText), std::move(sortKey),
                                          fileManager_->applicationSubtitle(bundle),
                                          workspace_->iconForFile(bundle)});
    }
}

std::string InstalledApplicationLauncherMode::applicationDisplayName(const std::string& bundlePath) const {
    std::string name = fileManager_->displayName(bundlePath);
    // Cuts the four characters of the suffix: "Notes.app" becomes "Notes". When the file manager
    // gives no name, the bundle's own file name without its extension stands in.
    if (name.ends_with(".app")) {
        name.resize(name.size() - 4);
        return name;
    }
    return name.empty() ? lastPathComponentDeletingExtension(bundlePath) : name;
}

std::vector<LauncherItem> InstalledApplicationLauncherMode::items(const std::string& query) {
    // Must come before any use of the prepared applications, since this call may rebuild them.
    const std::vector<std::string>& bundles = installedApplicationLocators();
    const FoldedSearchText foldedQuery(query);
    std::vector<ScoredMatch> matches;
    matches.reserve(bundles.size());
    for (std::size_t index = 0; index < bundles.size(); ++index) {
        // No score means no match, and the application is left out. Only the index is kept, which
        // avoids copying names and icons while sorting.
        if (const auto score = launcherMatchScore(foldedQuery, installedApplications_[index].searchText)) {
            matches.push_back({*score, index});
        }
    }
    // Best score first, then the sort key of the name; applications equal in both stay in scan
    // order. Scores 5 for "Mail", 9 for "Maps" and 5 for "Books" give Maps, Books, Mail.
    std::stable_sort(matches.begin(), matches.end(), [&](const ScoredMatch& left, const ScoredMatch& right) {
        if (left.score != right.score) {
            return left.score > right.score;
        }
        return installedApplications_[left.index].sortKey < installedApplications_[right.index].sortKey;
    });
    std::vector<LauncherItem> items;
    items.reserve(matches.size());
    for (const ScoredMatch& match : matches) {
        const InstalledApplication& application = installedApplications_[match.index];
        // The bundle path becomes the item's identifier, which is what activation later hands to
        // the workspace.
        items.push_back(
            {bundles[match.index], application.displayName, application.subtitle, application.icon});
    }
    return items;
}

// The caller gets no result: a failed launch shows only in the log and as a beep, both from the
// completion.
void InstalledApplicationLauncherMode::activateItem(const LauncherItem& item) {
    log_.info("launching application %{public}s", item.title);
    // The mode may be gone when the launch completes; the completion keeps what it needs.
    workspace_->openApplication(
        item.identifier, [log = log_, alertSound = alertSound_](const Expected<void>& opened) {
            if (opened) {
                return;
            }
            log.error("application launch failed: %{public}s", opened.failure().message());
            alertSound->beep();
        });
}

} // namespace wendlo
