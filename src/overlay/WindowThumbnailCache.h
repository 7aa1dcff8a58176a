#pragma once

#include "platform/Date.h"
#include "platform/Image.h"
#include "switcher/SwitcherRecords.h"

#include <unordered_map>

namespace wendlo {

// Captured previews by window, each good for `timeToLive` seconds after it was stored. An expired
// entry is never handed out; it is removed when it is looked up or when any image is stored. Main
// thread only.
class WindowThumbnailCache {
public:
    struct CacheEntry {
        ImageReference image;
        Date storedAtDate;
    };

    WindowThumbnailCache(double timeToLive, Clock currentDateProvider);

    // The image stored for the window less than `timeToLive` seconds ago, or null.
    ImageReference cachedImage(WindowIdentifier windowIdentifier);
    void storeImage(ImageReference image, WindowIdentifier windowIdentifier);

    double timeToLive() const { return timeToLive_; }
    std::size_t entryCount() const { return entriesByWindowIdentifier_.size(); }
    const std::unordered_map<WindowIdentifier, CacheEntry>& entries() const {
        return entriesByWindowIdentifier_;
    }

private:
    double timeToLive_;
    Clock currentDateProvider_;
    std::unordered_map<WindowIdentifier, CacheEntry> entriesByWindowIdentifier_;
};

} // namespace wendlo
