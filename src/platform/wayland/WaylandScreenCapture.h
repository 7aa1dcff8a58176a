#pragma once

#include "platform/ScreenCapture.h"

namespace wendlo {

// Screen capture on a compositor that offers no capture of single windows (sway 1.7 has only whole
// outputs): nothing to grant, an empty inventory and no pictures, so the switcher shows each window's
// application icon where a preview would be.
class WaylandScreenCapture final : public ScreenCapture {
public:
    // No permission exists to ask for: answered as held, so no window asks a person for one.
    bool preflightScreenCaptureAccess() const override { return true; }
    Task<ShareableContentReference> shareableContent(ShareableContentOptions) override;
    Task<ImageReference> captureWindowImage(const ShareableWindow&,
                                            const WindowScreenshotConfiguration&) override;
};

} // namespace wendlo
