#pragma once

#include "platform/ScreenCapture.h"

namespace wendlo {

// Screen capture on a desktop that offers none: never granted, no inventory, no pictures. Cards then
// show their application icons.
class UnavailableScreenCapture final : public ScreenCapture {
public:
    bool preflightScreenCaptureAccess() const override { return false; }
    Task<ShareableContentReference> shareableContent(ShareableContentOptions) override { co_return nullptr; }
    Task<ImageReference> captureWindowImage(const ShareableWindow&,
                                            const WindowScreenshotConfiguration&) override {
        co_return nullptr;
    }
};

} // namespace wendlo
