/*
 * Hands the taps the engine's interaction state and current shortcuts at once, then replaces the
 * shortcuts whenever the preferences change.
 */
#include "app/X11KeyboardBinding.h"

#include "app/EngineInteraction.h"
#include "switcher/InterceptedShortcuts.h"

namespace wendlo {

Subscription bindKeyboardToEngine(const std::shared_ptr<X11EventTapSystem>& taps,
                                  const WendloApplicationDelegate& delegate) {
    taps->setInteractionOpen(engineInteractionOpen(delegate));
    const std::shared_ptr<PreferencesStore>& store = delegate.preferencesStore();
    // Set directly as well as in the observer, so the taps have shortcuts without waiting for a
    // first change.
    taps->setShortcuts(interceptedShortcuts(store->preferences()));
    return store->observePreferences(
        [weakTaps = std::weak_ptr<X11EventTapSystem>(taps)](const SwitcherPreferences& preferences) {
            if (auto taps = weakTaps.lock()) {
                taps->setShortcuts(interceptedShortcuts(preferences));
            }
        });
}

} // namespace wendlo
