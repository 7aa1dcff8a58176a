#pragma once

#include "launcher/ActiveModeSelection.h"
#include "platform/Logging.h"
#include "switcher/SwitcherCore.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// One launcher session at a time: the query typed so far, at most eight rows of the active mode's
// answer and the highlighted row, shown through the overlay after every change. Every session starts
// in the window mode with an empty query. Query changes and mode switches ask the mode again; moving
// the highlight only shows the same rows anew. Apart from `beginLauncherSession`, every operation does
// nothing while no session is open. Committing dismisses the overlay before the chosen item is
// activated, so that what is activated is not covered by the panel. Main thread only.
class LauncherSessionCoordinator final : public LauncherSessionDriving {
public:
    static constexpr std::size_t maximumVisibleItemCount = 8;

    LauncherSessionCoordinator(std::shared_ptr<LauncherMode> windowLauncherMode,
                               std::shared_ptr<LauncherMode> installedApplicationLauncherMode,
                               std::shared_ptr<SwitcherOverlayPresenting> overlayPresenter);

    bool isLauncherSessionActive() const override { return isLauncherSessionActive_; }
    void beginLauncherSession() override;
    void toggleLauncherMode() override;
    void appendToSearchQuery(const std::string& text) override;
    void deleteBackwardInSearchQuery() override;
    void moveLauncherSelection(int step) override;
    void commitLauncherSelection() override;
    void endLauncherSession() override;

    ActiveModeSelection activeModeSelection() const { return activeModeSelection_; }
    const std::string& searchQuery() const { return searchQuery_; }
    const std::vector<LauncherItem>& visibleItems() const { return visibleItems_; }
    std::ptrdiff_t selectedIndex() const { return selectedIndex_; }

private:
    LauncherMode& activeMode() const;
    void refreshLauncherItems();
    void publishLauncherPresentation();
    void tearDownLauncherSession();

    std::shared_ptr<LauncherMode> windowLauncherMode_;
    std::shared_ptr<LauncherMode> installedApplicationLauncherMode_;
    std::shared_ptr<SwitcherOverlayPresenting> overlayPresenter_;
    Logger log_{LogCategory::launcher};
    bool isLauncherSessionActive_ = false;
    ActiveModeSelection activeModeSelection_ = ActiveModeSelection::windows;
    std::string searchQuery_;
    std::vector<LauncherItem> visibleItems_;
    std::ptrdiff_t selectedIndex_ = 0;
};

} // namespace wendlo
