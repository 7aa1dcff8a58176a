/*
 * Keeps window previews for a limited time, measured by the clock passed in. A lookup drops only
 * the expired entry it meets, while a store sweeps the whole map, so previews that nobody asks for
 * again go too.
 */
#include "overlay/WindowThumbnailCache.h"

namespace wendlo {

WindowThumbnailCache::WindowThumbnailCache(double timeToLive, Clock currentDateProvider)
    : timeToLive_(timeToLive), currentDateProvider_(std::move(currentDateProvider)) {}

ImageReference WindowThumbnailCache::cachedImage(WindowIdentifier windowIdentifier) {
    const auto entry = entriesByWindowIdentifier_.find(windowIdentifier);
    if (entry == entriesByWindowIdentifier_.end()) {
        return nullptr;
    }
    if (currentDateProvider_().secondsSince(entry->second.storedAtDate) < timeToLive_) {
        return entry->second.image;
    }
    entriesByWindowIdentifier_.erase(entry);
    return nullptr;
}

void WindowThumbnailCache::storeImage(ImageReference image, WindowIdentifier windowIdentifier) {
    const Date now = currentDateProvider_();
    // The exact complement of the test in cachedImage: an entry aged exactly timeToLive_ counts as
    // expired in both places.
    std::erase_if(entriesByWindowIdentifier_, [&](const auto& entry) {
        return now.secondsSince(entry.second.storedAtDate) >= timeToLive_;
    });
    // Dated by a second reading: the entry's age starts when it is in the cache.
    entriesByWindowIdentifier_[windowIdentifier] = CacheEntry{std::move(image), currentDateProvider_()};
}

} // namespace wendlo
