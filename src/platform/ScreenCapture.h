#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Task.h"

#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// One window of the screen-capture inventory (SCWindow), as far as the program reads it.
struct ShareableWindow {
    WindowIdentifier windowID = 0;
    ProcessIdentifier owningProcessIdentifier = 0;
    std::string title;
    Rect frame; // points, global display coordinates
    bool isOnScreen = true;
};

// The windows the system lets the program capture (SCShareableContent), front to back.
struct ShareableContent {
    std::vector<ShareableWindow> windows;
};

using ShareableContentReference = std::shared_ptr<const ShareableContent>;

// What an inventory request leaves out.
struct ShareableContentOptions {
    bool excludingDesktopWindows = true;
    bool onScreenWindowsOnly = false;
};

// One still image of a single window, independent of whatever lies behind or above it (a
// desktop-independent window filter with a screenshot configuration).
struct WindowScreenshotConfiguration {
    int pixelWidth = 1;
    int pixelHeight = 1;
    bool showsCursor = false;
};

// Screen capture: the Screen Recording grant and the capture framework's inventory and screenshots.
// Both asynchronous operations deliver on the main run loop; a failure (the error the framework
// reports) gives null. No operation blocks the main thread.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // CGPreflightScreenCaptureAccess: whether the program may capture now. Never prompts.
    virtual bool preflightScreenCaptureAccess() const = 0;
    // CGRequestScreenCaptureAccess: asks the user for the permission when it is missing and answers
    // whether it is held now. A platform without such a request answers as the preflight.
    virtual bool requestScreenCaptureAccess() { return preflightScreenCaptureAccess(); }

    // getShareableContentExcludingDesktopWindows:onScreenWindowsOnly:completionHandler:.
    virtual Task<ShareableContentReference> shareableContent(ShareableContentOptions options) = 0;

    // A screenshot of `window` at exactly the configured pixel size (the window's picture is scaled to
    // it). The image's point size is its pixel size: a captured bitmap has no point size of its own.
    virtual Task<ImageReference> captureWindowImage(const ShareableWindow& window,
                                                    const WindowScreenshotConfiguration& configuration) = 0;
};

} // namespace wendlo
