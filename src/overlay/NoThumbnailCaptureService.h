#pragma once

#include "switcher/SwitcherProtocols.h"

namespace wendlo {

// Answers every request with no image, at once: the cards keep their application icons. Stands in
// where no screen capture exists.
class NoThumbnailCaptureService final : public WindowThumbnailCaptureService {
public:
    Task<ImageReference> captureThumbnail(const SwitchableWindow&) override {
        return Task<ImageReference>::completed(nullptr);
    }
    std::optional<ImageReference> immediateThumbnail(const SwitchableWindow&) override {
        return ImageReference();
    }
};

} // namespace wendlo
