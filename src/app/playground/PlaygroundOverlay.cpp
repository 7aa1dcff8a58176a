#include "app/playground/PlaygroundOverlay.h"

namespace wendlo {

void PlaygroundOverlay::configure(SimulatedPlatform&) {}

void PlaygroundOverlay::attach(WendloApplicationDelegate& delegate) {
    std::weak_ptr<PreferencesStore> preferences = delegate.preferencesStore();
    presenter_->setThumbnailCaptureService(delegate.thumbnailCaptureService(), [preferences] {
        auto store = preferences.lock();
        return store && store->preferences().thumbnailsEnabled;
    });
}

} // namespace wendlo
