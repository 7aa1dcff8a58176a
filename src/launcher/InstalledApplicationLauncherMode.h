#pragma once

#include "launcher/FoldedSearchText.h"
#include "launcher/LocalizedCaseInsensitiveCollation.h"
#include "platform/AlertSound.h"
#include "platform/Date.h"
#include "platform/FileManager.h"
#include "platform/Logging.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherCore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// The launcher mode over the application bundles in the standard application folders: "/Applications",
// "/Applications/Utilities", "/System/Applications", "/System/Applications/Utilities" and the
// "Applications" folder of the user's home, in this order. Only the folders' direct entries whose
// extension is exactly "app" count (no descent, hidden entries skipped, the same application in two
// folders listed twice); unreadable folders add nothing. The scan is reused for 30 seconds on the
// injected clock, and each bundle's name, icon and sort key are prepared once per scan, so that
// keystrokes only score. Matches come by score, then by name in the localised case-insensitive order.
// Opening an item launches the application, or brings it forward; a failed launch is logged and
// sounds the alert, after the launcher has closed.
class InstalledApplicationLauncherMode final : public LauncherMode {
public:
    static constexpr double scanCacheLifetime = 30.0;

    InstalledApplicationLauncherMode(std::shared_ptr<FileManager> fileManager,
                                     std::shared_ptr<Workspace> workspace,
                                     std::shared_ptr<AlertSound> alertSound, Clock currentDate);

    std::string displayName() const override { return "Applications"; }
    std::string searchPlaceholder() const override { return "Search applications"; }
    std::vector<LauncherItem> items(const std::string& query) override;
    void activateItem(const LauncherItem& item) override;

    const std::vector<std::string>& searchedDirectoryLocators() const { return searchedDirectoryLocators_; }
    // The bundles of the last scan, scanning again first when the scan is missing or too old.
    const std::vector<std::string>& installedApplicationLocators();
    // The name shown and searched: the file manager's display name without a trailing ".app", or the
    // bundle's name without its extension when the display name is empty.
    std::string applicationDisplayName(const std::string& bundlePath) const;

private:
    struct InstalledApplication {
        std::string displayName;
        FoldedSearchText searchText;
        std::string sortKey;
        std::optional<std::string> subtitle;
        ImageReference icon;
    };

    bool isCacheFresh(Date now) const;
    std::vector<std::string> scanSearchedDirectories() const;
    void prepareInstalledApplications();

    std::vector<std::string> searchedDirectoryLocators_;
    std::shared_ptr<FileManager> fileManager_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<AlertSound> alertSound_;
    Clock currentDate_;
    Logger log_{LogCategory::launcher};
    std::vector<std::string> cachedApplicationLocators_;
    std::optional<Date> cacheScanDate_;
    std::vector<InstalledApplication> installedApplications_; // parallel to `cachedApplicationLocators_`
    LocalizedCaseInsensitiveCollation collation_;
};

} // namespace wendlo
