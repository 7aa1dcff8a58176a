/*
 * Builds a query that asks the switcher and launcher coordinators, at each call, whether either
 * has a session active. It owns neither, so it can outlive both and then answers false.
 */
#include "app/EngineInteraction.h"

namespace wendlo {

std::function<bool()> engineInteractionOpen(const WendloApplicationDelegate& delegate) {
    return [switcher = std::weak_ptr<SwitcherSessionDriving>(delegate.switcherSessionCoordinator()),
            launcher = std::weak_ptr<LauncherSessionDriving>(delegate.launcherSessionCoordinator())] {
        const auto openSwitcher = switcher.lock();
        const auto openLauncher = launcher.lock();
        return (openSwitcher && openSwitcher->isSessionActive()) ||
               (openLauncher && openLauncher->isLauncherSessionActive());
    };
}

} // namespace wendlo
