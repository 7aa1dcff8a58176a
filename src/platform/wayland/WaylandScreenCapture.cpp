/*
 * Answers each capture request with a task that is already completed, holding an empty inventory
 * or a null image.
 */
#include "platform/wayland/WaylandScreenCapture.h"

#include <memory>

namespace wendlo {

Task<ShareableContentReference> WaylandScreenCapture::shareableContent(ShareableContentOptions) {
    // One const inventory is shared by all calls.
    static const ShareableContentReference none = std::make_shared<const ShareableContent>();
    return Task<ShareableContentReference>::completed(none);
}

Task<ImageReference> WaylandScreenCapture::captureWindowImage(const ShareableWindow&,
                                                              const WindowScreenshotConfiguration&) {
    return Task<ImageReference>::completed(nullptr);
}

} // namespace wendlo
