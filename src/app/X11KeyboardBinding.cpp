/*
 * Connects the keyboard taps to the engine. The taps receive a predicate that tells whether a
 * session is open, and a set of shortcuts worked out from the preferences, sent once at binding
 * and again from the preferences observer.
 */
#include "app/X11KeyboardBinding.h"

#include "switcher/InterceptedShortcuts.h"

namespace wendlo {

Subscription bindKeyboardToEngine(const std::shared_ptr<X11EventTapSystem>& taps,
                                  const WendloApplicationDelegate& delegate) {
    taps->setInteractionOpen(
        [switcher = std::weak_ptr<SwitcherSessionDriving>(delegate.switcherSessionCoordinator()),
         launcher = std::weak_ptr<LauncherSessionDriving>(delegate.launcherSessionCoordinator())] {
            // A coordinator that no longer exists counts as closed, so the predicate answers false
            // once both are gone.
            const auto openSwitcher = switcher.lock();
            const auto openLauncher = launcher.lock();
            return (openSwitcher && openSwitcher->isSessionActive()) ||
                   (openLauncher && openLauncher->isLauncherSessionActive());
        });
    const std::shared_ptr<PreferencesStore>& store = delegate.preferencesStore();
    // Supplies the shortcuts in force now; the observer below passes on later changes.
    taps->setShortcuts(interceptedShortcuts(store->preferences()));
    return store->observePreferences(
        [weakTaps = std::weak_ptr<X11EventTapSystem>(taps)](const SwitcherPreferences& preferences) {
            if (auto taps = weakTaps.lock()) {
                taps->setShortcuts(interceptedShortcuts(preferences));
            }
        });
}

} // namespace wendlo
