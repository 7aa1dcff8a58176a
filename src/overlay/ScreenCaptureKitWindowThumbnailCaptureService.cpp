#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"

#include "overlay/SwitcherOverlayCardMetrics.h"

#include <algorithm>
#include <cmath>

namespace wendlo {

namespace {

// Half away from zero, then at least one pixel; none when the value is no size at all.
std::optional<int> pixelLength(double points, double scale) {
    // At scale 2, 100.25 points are 200.5 pixels and round to 201; 0.2 points are 0.4, round to 0
    // and are raised to 1 below.
    const double pixels = std::round(points * scale);
    // Tested before the cast, because converting a double too large for an int is undefined.
    if (!std::isfinite(pixels) || pixels > 1'000'000) {
        return std::nullopt;
    }
    return std::max(1, static_cast<int>(pixels));
}

} // namespace

ScreenCaptureKitWindowThumbnailCaptureService::ScreenCaptureKitWindowThumbnailCaptureService(
    std::shared_ptr<ScreenCapture> screenCapture, Clock currentDateProvider,
    MainScreenBackingScaleFactor mainScreenBackingScaleFactor,
    std::shared_ptr<PreferencesProviding> preferences)
    : screenCapture_(std::move(screenCapture)),
      mainScreenBackingScaleFactor_(std::move(mainScreenBackingScaleFactor)),
      preferences_(std::move(preferences)), currentDateProvider_(std::move(currentDateProvider)),
      thumbnailCache_(thumbnailTimeToLive, currentDateProvider_) {}

Size ScreenCaptureKitWindowThumbnailCaptureService::cardPreviewSize(
    const std::shared_ptr<PreferencesProviding>& preferences) {
    if (!preferences) {
        return largestCardPreviewSize;
    }
    const SwitcherOverlayCardMetrics metrics = cardMetrics(preferences->preferences().cardSize);
    return {metrics.thumbnailWidth, metrics.thumbnailHeight};
}

std::optional<ScreenCaptureKitWindowThumbnailCaptureService::CaptureDimensions>
ScreenCaptureKitWindowThumbnailCaptureService::captureDimensions(const Rect& frame,
                                                                 std::optional<double> backingScaleFactor) {
    const double width = frame.width(), height = frame.height();
    // Written so that a frame of NaN or infinite lengths counts as degenerate too.
    if (!(width >= 1 && height >= 1) || !std::isfinite(width) || !std::isfinite(height)) {
        return std::nullopt;
    }
    const double pointWidth = std::min(width, maximumCaptureWidth);
    // The height shrinks in proportion: a frame twice the maximum width also has its height
    // halved.
    const double pointHeight = height * pointWidth / width;
    const double scale = backingScaleFactor.value_or(fallbackBackingScaleFactor);
    const auto pixelWidth = pixelLength(pointWidth, scale), pixelHeight = pixelLength(pointHeight, scale);
    // A finite frame can still fail here: 1 by 600,000 points at scale 2 would need 1,200,000
    // pixels in height.
    if (!pixelWidth || !pixelHeight) {
        return std::nullopt;
    }
    return CaptureDimensions{{pointWidth, pointHeight}, *pixelWidth, *pixelHeight};
}

Task<ImageReference>
ScreenCaptureKitWindowThumbnailCaptureService::captureThumbnail(const SwitchableWindow& window) {
    // Only the identifier is passed on; the frame that decides the capture size comes from the
    // shareable content, not from `window`.
    return captureThumbnailTask(shared_from_this(), window.windowIdentifier);
}

std::optional<ImageReference>
ScreenCaptureKitWindowThumbnailCaptureService::immediateThumbnail(const SwitchableWindow& window) {
    return thumbnailAtHand(window.windowIdentifier);
}

std::optional<ImageReference>
ScreenCaptureKitWindowThumbnailCaptureService::thumbnailAtHand(WindowIdentifier identifier) {
    // The grant is checked before the cache, so that no preview is handed out once it is revoked.
    if (!screenCapture_ || !screenCapture_->preflightScreenCaptureAccess()) {
        log_.debug("Screen Recording permission absent; skipping thumbnail for window %u", identifier);
        return ImageReference();
    }
    if (ImageReference cached = thumbnailCache_.cachedImage(identifier)) {
        return cached;
    }
    return std::nullopt;
}

void ScreenCaptureKitWindowThumbnailCaptureService::prepareThumbnails(std::vector<SwitchableWindow> windows,
                                                                      std::function<void()> prepared) {
    (void)prepareThumbnailsTask(shared_from_this(), std::move(windows), std::move(prepared));
}

Task<void> ScreenCaptureKitWindowThumbnailCaptureService::prepareThumbnailsTask(
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self,
    std::vector<SwitchableWindow> windows, std::function<void()> prepared) {
    // A few at a time, so that the loop (and the keyboard) is never behind a whole desktop's
    // captures, nor the server behind as many requests.
    for (std::size_t first = 0; first < windows.size(); first += preparedCapturesAtOnce) {
        const std::size_t end = std::min(windows.size(), first + preparedCapturesAtOnce);
        std::vector<Task<ImageReference>> captures;
        captures.reserve(end - first);
        for (std::size_t index = first; index < end; ++index) {
            captures.push_back(captureThumbnailTask(self, windows[index].windowIdentifier));
        }
        for (const Task<ImageReference>& capture : captures) {
            (void)co_await capture;
        }
    }
    self->cachedShareableContent_.reset();
    self->cachedShareableContentFetchedAtDate_.reset();
    if (prepared) {
        prepared();
    }
}

Task<ImageReference> ScreenCaptureKitWindowThumbnailCaptureService::captureThumbnailTask(
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self, WindowIdentifier identifier) {
    const bool cancelled = co_await taskCancellationRequested();
    if (cancelled) {
        co_return nullptr;
    }
    if (std::optional<ImageReference> atHand = self->thumbnailAtHand(identifier)) {
        co_return *atHand;
    }
    const auto inFlight = self->inFlightCaptureTasksByWindowIdentifier_.find(identifier);
    if (inFlight != self->inFlightCaptureTasksByWindowIdentifier_.end()) {
        // Its owner removes the entry once the capture is done.
        const Task<ImageReference> running = inFlight->second;
        ImageReference shared = co_await running;
        co_return shared;
    }
    const Task<ImageReference> capture = captureWindowImage(self, identifier);
    self->inFlightCaptureTasksByWindowIdentifier_[identifier] = capture;
    ImageReference image = co_await capture;
    self->inFlightCaptureTasksByWindowIdentifier_.erase(identifier);
    co_return image;
}

Task<ImageReference> ScreenCaptureKitWindowThumbnailCaptureService::captureWindowImage(
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self, WindowIdentifier identifier) {
    const ShareableContentReference content = co_await shareableContent(self);
    if (!content) {
        co_return nullptr;
    }
    const ShareableWindow* window = self->shareableWindow(content, identifier);
    if (!window) {
        self->log_.debug("Window %u absent from shareable content (likely minimized); no thumbnail",
                         identifier);
        co_return nullptr;
    }
    const std::optional<double> scale =
        self->mainScreenBackingScaleFactor_ ? self->mainScreenBackingScaleFactor_() : std::nullopt;
    const auto dimensions = captureDimensions(window->frame, scale);
    if (!dimensions) {
        self->log_.debug("Window %u has a degenerate frame; no thumbnail", identifier);
        co_return nullptr;
    }
    // Taken at the size it is kept at: the framework scales as it captures, so no bigger bitmap is
    // ever made, held or sent.
    const CaptureDimensions preview = previewDimensions(*dimensions, cardPreviewSize(self->preferences_));
    const WindowScreenshotConfiguration configuration{preview.pixelWidth, preview.pixelHeight, false};
    const ImageReference captured = co_await self->screenCapture_->captureWindowImage(*window, configuration);
    if (!captured) {
        // The framework's error says nothing the user could act on.
        self->log_.debug("SCScreenshotManager capture failed for window %u", identifier);
        co_return nullptr;
    }
    std::erase_if(self->previewsByWindowIdentifier_,
                  [](const auto& entry) { return entry.second.capture.expired(); });
    PreviewOfCapture& previous = self->previewsByWindowIdentifier_[identifier];
    if (!previous.preview || previous.capture.lock() != captured) {
        previous = {captured, cardSizedPreview(captured, preview)};
    }
    ImageReference image = previous.preview;
    self->thumbnailCache_.storeImage(image, identifier);
    co_return image;
}

ScreenCaptureKitWindowThumbnailCaptureService::CaptureDimensions
ScreenCaptureKitWindowThumbnailCaptureService::previewDimensions(const CaptureDimensions& capture,
                                                                 Size previewArea) {
    const Size pointSize = capture.pointSize;
    const double fit =
        std::min({1.0, previewArea.width / pointSize.width, previewArea.height / pointSize.height});
    if (fit >= 1.0) {
        return capture;
    }
    const double scale = capture.pixelWidth / pointSize.width;
    const int pixelWidth = std::max(1, static_cast<int>(std::round(pointSize.width * fit * scale)));
    const int pixelHeight = std::max(1, static_cast<int>(std::round(pointSize.height * fit * scale)));
    // The point size of the whole pixels, so that a capture at a density of one is its own preview.
    return {{pixelWidth / scale, pixelHeight / scale}, pixelWidth, pixelHeight};
}

// The capture itself when it has the preview's pixel and point sizes (as a capture at a pixel
// density of one does); the same pixels at the preview's point size when only that differs; reduced
// to the preview when the framework gave more pixels than asked for.
ImageReference
ScreenCaptureKitWindowThumbnailCaptureService::cardSizedPreview(const ImageReference& captured,
                                                                const CaptureDimensions& preview) {
    if (captured->pixelWidth <= preview.pixelWidth && captured->pixelHeight <= preview.pixelHeight) {
        if (captured->size == preview.pointSize) {
            return captured;
        }
        auto wrapped = std::make_shared<Image>(*captured);
        wrapped->size = preview.pointSize;
        return wrapped;
    }
    ImageReference reduced =
        resampledImage(*captured, preview.pixelWidth, preview.pixelHeight, preview.pointSize);
    return reduced ? reduced : captured;
}

const ShareableWindow*
ScreenCaptureKitWindowThumbnailCaptureService::shareableWindow(const ShareableContentReference& content,
                                                               WindowIdentifier identifier) {
    // Compares identity, not contents, so the index is built once per inventory and relies on the
    // window list staying unchanged. `content` must not be null.
    if (content != indexedShareableContent_) {
        shareableWindowIndexByIdentifier_.clear();
        shareableWindowIndexByIdentifier_.reserve(content->windows.size());
        for (std::size_t index = 0; index < content->windows.size(); ++index) {
            // The first of two entries for one window wins, as a scan from the front would find.
            shareableWindowIndexByIdentifier_.emplace(content->windows[index].windowID, index);
        }
        indexedShareableContent_ = content;
    }
    const auto found = shareableWindowIndexByIdentifier_.find(identifier);
    return found == shareableWindowIndexByIdentifier_.end() ? nullptr : &content->windows[found->second];
}

Task<ShareableContentReference> ScreenCaptureKitWindowThumbnailCaptureService::shareableContent(
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self) {
    const Date now = self->currentDateProvider_();
    // The limit is exclusive: with 2 seconds, an inventory that arrived at 10.0 serves at 11.9 but
    // not at 12.0.
    if (self->cachedShareableContent_ && self->cachedShareableContentFetchedAtDate_ &&
        now.secondsSince(*self->cachedShareableContentFetchedAtDate_) < shareableContentTimeToLive) {
        co_return self->cachedShareableContent_;
    }
    // Requests that arrive during a fetch wait for its result instead of starting another.
    if (self->inFlightShareableContentTask_) {
        const Task<ShareableContentReference> running = *self->inFlightShareableContentTask_;
        ShareableContentReference shared = co_await running;
        co_return shared;
    }
    const Task<ShareableContentReference> fetch =
        self->screenCapture_->shareableContent(ShareableContentOptions{true, false});
    self->inFlightShareableContentTask_ = fetch;
    ShareableContentReference content = co_await fetch;
    // Cleared before the result is examined, so a failed fetch does not keep later requests from
    // starting a new one.
    self->inFlightShareableContentTask_.reset();
    if (!content) {
        // The older inventory stays, to be used only while it is itself younger than 2 seconds.
        self->log_.debug("Shareable content enumeration failed");
        co_return nullptr;
    }
    self->cachedShareableContent_ = content;
    // The clock is read again, so the age counts from the arrival and a slow fetch does not use up
    // the lifetime.
    self->cachedShareableContentFetchedAtDate_ = self->currentDateProvider_();
    co_return content;
}

} // namespace wendlo
