#pragma once

#include "overlay/WindowThumbnailCache.h"
#include "platform/Logging.h"
#include "platform/ScreenCapture.h"
#include "switcher/SwitcherProtocols.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace wendlo {

// Window previews from the screen-capture framework, for the switcher's cards. A request is answered,
// in this order: nothing without the Screen Recording grant (even when a fresh preview is cached);
// the preview captured less than 3 seconds ago; the capture of that window already running; a new
// capture. Captures share one window inventory, reused for 2 seconds, and at most one inventory
// request runs at a time. A capture once started runs to its end and fills the cache even when the
// request that started it is no longer wanted. Every failure yields null and one debug line in
// "thumbnailcapture"; nothing is retried.
//
// Captures are at most 480 points wide, at the main screen's backing scale, reduced further to fit
// the preview area of the cards the preferences choose (of the largest cards without preferences);
// they are asked for at that size, so that neither the framework nor the service ever holds a bigger
// bitmap, and a presentation of many windows holds bitmaps of its cards' size only: the overlay
// shows them as they are, without scaling them again. Main thread only; create it with std::make_shared
// (running captures keep the service alive).
class ScreenCaptureKitWindowThumbnailCaptureService final
    : public WindowThumbnailCaptureService,
      public std::enable_shared_from_this<ScreenCaptureKitWindowThumbnailCaptureService> {
public:
    static constexpr double thumbnailTimeToLive = 3.0;
    static constexpr double shareableContentTimeToLive = 2.0;
    static constexpr double maximumCaptureWidth = 480.0;
    static constexpr double fallbackBackingScaleFactor = 2.0;
    // The preview area of the largest card: no card shows a preview bigger than this.
    static constexpr Size largestCardPreviewSize{240.0, 150.0};
    // The preview area of the cards `preferences` choose.
    static Size cardPreviewSize(const std::shared_ptr<PreferencesProviding>& preferences);
    static constexpr std::size_t preparedCapturesAtOnce = 4;

    // The backing scale factor of the main screen; none when there is no main screen.
    using MainScreenBackingScaleFactor = std::function<std::optional<double>()>;

    struct CaptureDimensions {
        Size pointSize;
        int pixelWidth = 1;
        int pixelHeight = 1;
        friend bool operator==(const CaptureDimensions&, const CaptureDimensions&) = default;
    };

    ScreenCaptureKitWindowThumbnailCaptureService(
        std::shared_ptr<ScreenCapture> screenCapture, Clock currentDateProvider,
        MainScreenBackingScaleFactor mainScreenBackingScaleFactor,
        std::shared_ptr<PreferencesProviding> preferences = nullptr);

    Task<ImageReference> captureThumbnail(const SwitchableWindow& window) override;
    // Null without the grant, the cached preview with it; nothing when a capture has to be made or
    // awaited.
    std::optional<ImageReference> immediateThumbnail(const SwitchableWindow& window) override;
    // Captures the previews of `windows` ahead of any presentation, for a platform whose captures
    // stay current in the background, `preparedCapturesAtOnce` at a time (a request made meanwhile
    // is not held up by them: it starts its own captures at once). The inventory fetched for it is dropped
    // once they are done, so that the presentations after it take their own and find the windows opened
    // since. `prepared` is called then.
    void prepareThumbnails(std::vector<SwitchableWindow> windows, std::function<void()> prepared = {});

    // A window frame to the size of its capture: at most 480 points wide with the aspect ratio kept,
    // in pixels at `backingScaleFactor` (2 when there is no main screen), each rounded half away from
    // zero and at least 1. None for a degenerate frame (under one point either way).
    static std::optional<CaptureDimensions> captureDimensions(const Rect& frame,
                                                              std::optional<double> backingScaleFactor);

    WindowThumbnailCache& thumbnailCache() { return thumbnailCache_; }
    std::size_t inFlightCaptureCount() const { return inFlightCaptureTasksByWindowIdentifier_.size(); }

private:
    static Task<void>
    prepareThumbnailsTask(std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self,
                          std::vector<SwitchableWindow> windows, std::function<void()> prepared);
    static Task<ImageReference>
    captureThumbnailTask(std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self,
                         WindowIdentifier identifier);
    static Task<ImageReference>
    captureWindowImage(std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self,
                       WindowIdentifier windowIdentifier);
    static Task<ShareableContentReference>
    shareableContent(std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> self);
    // The first two answers of a request, which need no waiting.
    std::optional<ImageReference> thumbnailAtHand(WindowIdentifier identifier);
    // The capture dimensions reduced to fit `previewArea` (points), at the same density and aspect ratio.
    static CaptureDimensions previewDimensions(const CaptureDimensions& capture, Size previewArea);
    static ImageReference cardSizedPreview(const ImageReference& captured, const CaptureDimensions& preview);

    std::shared_ptr<ScreenCapture> screenCapture_;
    MainScreenBackingScaleFactor mainScreenBackingScaleFactor_;
    std::shared_ptr<PreferencesProviding> preferences_;
    Logger log_{LogCategory::thumbnailCapture};

    Clock currentDateProvider_;
    WindowThumbnailCache thumbnailCache_;
    std::unordered_map<WindowIdentifier, Task<ImageReference>> inFlightCaptureTasksByWindowIdentifier_;
    // The card-sized preview made from a window's last capture: a platform that answers with the
    // capture it already gave (nothing was drawn in the window since) gets the same preview back, so
    // the overlay finds it already scaled and draws nothing new.
    struct PreviewOfCapture {
        std::weak_ptr<const Image> capture;
        ImageReference preview;
    };
    std::unordered_map<WindowIdentifier, PreviewOfCapture> previewsByWindowIdentifier_;
    ShareableContentReference cachedShareableContent_;
    // Where each window is in the inventory below: every capture looks its window up there, and a
    // scan per window would make a presentation quadratic in the windows.
    std::unordered_map<WindowIdentifier, std::size_t> shareableWindowIndexByIdentifier_;
    ShareableContentReference indexedShareableContent_;
    const ShareableWindow* shareableWindow(const ShareableContentReference& content,
                                           WindowIdentifier identifier);
    std::optional<Date> cachedShareableContentFetchedAtDate_;
    std::optional<Task<ShareableContentReference>> inFlightShareableContentTask_;
};

} // namespace wendlo
