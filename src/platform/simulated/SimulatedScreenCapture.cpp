#include "platform/simulated/SimulatedScreenCapture.h"

#include <algorithm>
#include <string_view>

namespace wendlo {

namespace {

// FNV-1a: the same title always gives the same colour.
std::uint32_t titleHash(std::string_view title) {
    std::uint32_t hash = 2166136261u;
    // Read as unsigned bytes, so those above 127 are not sign-extended into the hash. The
    // multiplication wraps at 32 bits by design of the algorithm.
    for (unsigned char character : title) {
        hash = (hash ^ character) * 16777619u;
    }
    return hash;
}

std::uint8_t scaled(std::uint32_t channel, unsigned percent) {
    // Percentages may exceed 100, hence the limit: 255 at 117 percent would be 298 and becomes
    // 255, while 200 at 60 percent is 120.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, channel * percent / 100));
}

} // namespace

SimulatedScreenCapture::SimulatedScreenCapture(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {}

bool SimulatedScreenCapture::preflightScreenCaptureAccess() const {
    return desktop_->isScreenRecordingGranted();
}

bool SimulatedScreenCapture::requestScreenCaptureAccess() {
    // Read before the prompt is shown, so the result is the access held when the call was made.
    const bool granted = desktop_->isScreenRecordingGranted();
    if (!granted) {
        desktop_->showPermissionPrompt(SimulatedDesktop::PermissionPrompt::screenRecording);
    }
    return granted;
}

// Affects the inventory only; capturing such a window directly can still succeed.
void SimulatedScreenCapture::setAbsentFromShareableContent(WindowIdentifier windowIdentifier, bool absent) {
    if (absent) {
        absentWindows_.insert(windowIdentifier);
    } else {
        absentWindows_.erase(windowIdentifier);
    }
}

// Looked up when a capture is requested, so a change does not reach captures already pending.
void SimulatedScreenCapture::setCaptureFails(WindowIdentifier windowIdentifier, bool fails) {
    if (fails) {
        failingCaptures_.insert(windowIdentifier);
    } else {
        failingCaptures_.erase(windowIdentifier);
    }
}

ShareableContentReference SimulatedScreenCapture::inventory(ShareableContentOptions options) const {
    auto content = std::make_shared<ShareableContent>();
    for (const SimulatedWindow* window : desktop_->windowsInOrder()) {
        const SimulatedApplication* owner = desktop_->application(window->owningProcessIdentifier);
        const bool onScreen = !window->isMinimized && !(owner && owner->isHidden);
        if (window->isMinimized || absentWindows_.contains(window->windowIdentifier) ||
            (options.excludingDesktopWindows && window->isDesktopElement) ||
            (options.onScreenWindowsOnly && !onScreen)) {
            continue;
        }
        content->windows.push_back(ShareableWindow{window->windowIdentifier, window->owningProcessIdentifier,
                                                   std::string(window->title), window->bounds, onScreen});
    }
    return content;
}

Task<ShareableContentReference> SimulatedScreenCapture::shareableContent(ShareableContentOptions options) {
    ++shareableContentRequestCount_;
    TaskCompletionSource<ShareableContentReference> completion;
    // The inventory is taken when the answer comes: what changes meanwhile is in it.
    std::weak_ptr<SimulatedScreenCapture> self = weak_from_this();
    // The weak reference lets this object go while a request is pending; the task then completes
    // with null.
    desktop_->runLoop().dispatchAfter(latency_, [completion, self, options, fails = shareableContentFails_] {
        auto capture = self.lock();
        completion.complete(fails || !capture ? nullptr : capture->inventory(options));
    });
    return completion.task();
}

Task<ImageReference>
SimulatedScreenCapture::captureWindowImage(const ShareableWindow& window,
                                           const WindowScreenshotConfiguration& configuration) {
    ++captureCount_;
    lastConfiguration_ = configuration;
    TaskCompletionSource<ImageReference> completion;
    // A size below one pixel fails like a preset failure, still after the latency.
    const bool fails = failingCaptures_.contains(window.windowID) || configuration.pixelWidth < 1 ||
                       configuration.pixelHeight < 1;
    std::weak_ptr<SimulatedDesktop> desktop = desktop_;
    desktop_->runLoop().dispatchAfter(
        latency_, [completion, desktop, fails, identifier = window.windowID, configuration] {
            // The picture is made only now, so that captures waiting on the clock hold no pixels; a
            // window closed meanwhile cannot be captured.
            auto model = desktop.lock();
            const SimulatedWindow* captured = model ? model->window(identifier) : nullptr;
            completion.complete(fails || !captured ? nullptr
                                                   : renderContent(*captured, configuration.pixelWidth,
                                                                   configuration.pixelHeight));
        });
    return completion.task();
}

ImageReference SimulatedScreenCapture::renderContent(const SimulatedWindow& window, int pixelWidth,
                                                     int pixelHeight) {
    if (pixelWidth < 1 || pixelHeight < 1) {
        return nullptr;
    }
    const std::uint32_t colour = window.contentColour.value_or(titleHash(window.title) & 0xFFFFFF);
    const std::uint32_t red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
    const std::string_view title = window.title.empty() ? std::string_view("untitled") : window.title.view();
    auto image = std::make_shared<Image>();
    image->name = "window " + std::to_string(window.windowIdentifier);
    image->size = {double(pixelWidth), double(pixelHeight)};
    image->pixelWidth = pixelWidth;
    image->pixelHeight = pixelHeight;
    image->rgbaPixels.resize(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    // A darker title bar, then one vertical band per character of the title, its brightness taken
    // from the character. Every row below the title bar is the same.
    const int titleBarHeight = std::max(1, pixelHeight / 12);
    const std::size_t rowBytes = static_cast<std::size_t>(pixelWidth) * 4;
    std::vector<std::uint8_t> titleRow(rowBytes), contentRow(rowBytes);
    for (int x = 0; x < pixelWidth; ++x) {
        const std::size_t band = static_cast<std::size_t>(x) * title.size() / pixelWidth;
        const unsigned percent = 70 + static_cast<unsigned char>(title[band]) % 48;
        const std::uint8_t titleBarPixel[4] = {scaled(red, 60), scaled(green, 60), scaled(blue, 60), 255};
        const std::uint8_t contentPixel[4] = {scaled(red, percent), scaled(green, percent),
                                              scaled(blue, percent), 255};
        std::copy(titleBarPixel, titleBarPixel + 4, titleRow.begin() + x * 4);
        std::copy(contentPixel, contentPixel + 4, contentRow.begin() + x * 4);
    }
    for (int y = 0; y < pixelHeight; ++y) {
        const std::vector<std::uint8_t>& row = y < titleBarHeight ? titleRow : contentRow;
        std::copy(row.begin(), row.end(), image->rgbaPixels.begin() + y * rowBytes);
    }
    return image;
}

} // namespace wendlo
