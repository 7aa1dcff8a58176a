#pragma once

#include "launcher/FoldedSearchText.h"
#include "platform/AlertSound.h"
#include "platform/Logging.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherCore.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace wendlo {

// The launcher mode over the open windows of all applications. The empty query (and any query while
// nothing is listed) lists the switchable windows afresh, most recently used first; further queries
// are matched against that same list, so typing never enumerates the desktop again. Each window is
// searched as its application's name, a space and its title, and its text is folded once when it is
// listed; the owning application's icon is looked up once per listing too. Matches come best first,
// equal scores in recency order; nothing is cut off. Activating an item whose window was not listed
// is refused with an error log line and the alert sound.
class WindowLauncherMode final : public LauncherMode {
public:
    WindowLauncherMode(std::shared_ptr<WindowEnumerationService> windowEnumerationService,
                       std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                       std::shared_ptr<WindowActivationService> windowActivationService,
                       std::shared_ptr<Workspace> workspace, std::shared_ptr<AlertSound> alertSound);

    std::string displayName() const override { return "Windows"; }
    std::string searchPlaceholder() const override { return "Search windows"; }
    std::vector<LauncherItem> items(const std::string& query) override;
    void activateItem(const LauncherItem& item) override;

    // "window-" and the window number in decimal.
    static std::string itemIdentifier(const SwitchableWindow& window);

private:
    // What a listed window needs on every keystroke, prepared when it is listed.
    struct ListedCandidate {
        FoldedSearchText searchText;
        std::string itemIdentifier;
        ImageReference icon;
    };

    void listWindows();
    LauncherItem makeItem(std::size_t listedIndex) const;

    std::shared_ptr<WindowEnumerationService> windowEnumerationService_;
    std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering_;
    std::shared_ptr<WindowActivationService> windowActivationService_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<AlertSound> alertSound_;
    Logger log_{LogCategory::launcher};
    // Item identifier to the position of its window in `listedWindows_`.
    std::unordered_map<std::string, std::size_t> listedWindowsByItemIdentifier_;
    std::vector<SwitchableWindow> listedWindows_;
    std::vector<ListedCandidate> listedCandidates_; // parallel to `listedWindows_`
};

} // namespace wendlo
