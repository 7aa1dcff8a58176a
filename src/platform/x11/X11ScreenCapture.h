#pragma once

#include "platform/ScreenCapture.h"
#include "platform/x11/X11Session.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <xcb/render.h>

namespace wendlo {

// Screen capture of the managed clients of an X11Session, through Composite and RENDER.
//
// X11 asks no permission to read other clients' windows: access is granted when the server offers
// Composite 0.2 or later (named window pixmaps) and RENDER (scaling), queried once at construction.
//
// The inventory is the session's model, front to back, without a round trip: every managed client
// that is not minimised, and the minimised ones whose picture is held (named before they were
// minimised). A client minimised before its first capture (one that starts iconic, and was never
// mapped) has nothing to show and is left out, as is a desktop window when asked.
//
// A window's first capture redirects the client window to offscreen storage (automatic update, so
// the screen looks the same) and names its pixmap, kept for later captures; the name is dropped when
// the window is mapped again or resized (the server then gives it a new pixmap, named at the next
// capture) and when it is destroyed or unmanaged. Because the named pixmap outlives an unmap, a
// minimised window keeps its last picture. Each capture scales the whole pixmap into a picture of
// the requested size with a bilinear filter and reads it back with an asynchronous GetImage; windows
// that are covered or partly off screen capture whole. Nothing waits for a reply: every Task
// completes from the replies on later passes of the loop, null when the window is gone or its
// pixmap cannot be read. Create it with `make`.
class X11ScreenCapture final : public ScreenCapture, public std::enable_shared_from_this<X11ScreenCapture> {
public:
    // Pixel sizes beyond this (either way) are refused: X11 drawables are at most 32767 wide.
    static constexpr int largestCapturePixelLength = 8192;

    static std::shared_ptr<X11ScreenCapture> make(std::shared_ptr<X11Session> session);

    bool preflightScreenCaptureAccess() const override { return available_; }
    Task<ShareableContentReference> shareableContent(ShareableContentOptions options) override;
    Task<ImageReference> captureWindowImage(const ShareableWindow& window,
                                            const WindowScreenshotConfiguration& configuration) override;

    // Test seams: the windows whose pixmap is named now (or being named), and dropping every name, so
    // that the next capture of each window names it afresh.
    std::size_t namedWindowCountForTesting() const { return named_.size(); }
    bool holdsPictureForTesting(xcb_window_t window) const { return named_.contains(window); }
    void releaseNamedPixmapsForTesting() { named_.clear(); }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    X11ScreenCapture(ConstructionKey, std::shared_ptr<X11Session> session);

private:
    // A window's named pixmap and a RENDER picture of it; both are freed when the last capture using
    // them is done.
    struct NamedPixmap {
        std::weak_ptr<X11Connection> connection;
        xcb_pixmap_t pixmap = XCB_NONE;
        xcb_render_picture_t picture = XCB_NONE;
        int width = 0;
        int height = 0;
        ~NamedPixmap();
    };
    using NamedPixmapReference = std::shared_ptr<const NamedPixmap>;
    struct NamedWindow {
        xcb_pixmap_t pixmap = XCB_NONE;
        Task<NamedPixmapReference> naming;
    };

    void queryExtensions();
    void handleEvent(const xcb_generic_event_t& event);
    Task<NamedPixmapReference> namedPixmap(xcb_window_t window);
    static Task<NamedPixmapReference> nameWindowPixmap(std::shared_ptr<X11ScreenCapture> self,
                                                       xcb_window_t window, xcb_pixmap_t pixmap);
    static Task<ImageReference> capture(std::shared_ptr<X11ScreenCapture> self, xcb_window_t window,
                                        WindowScreenshotConfiguration configuration);
    static Task<ImageReference> scaledImage(std::shared_ptr<X11ScreenCapture> self,
                                            NamedPixmapReference source, int pixelWidth, int pixelHeight);
    ImageReference imageFrom(const xcb_get_image_reply_t& reply, int pixelWidth, int pixelHeight) const;

    std::shared_ptr<X11Session> session_;
    Subscription eventSubscription_;
    Subscription sessionSubscription_;
    bool available_ = false;
    bool padsEdges_ = false; // RENDER 0.10: repeat the edge pixels, so the borders do not fade
    xcb_render_pictformat_t rgb24Format_ = XCB_NONE;
    xcb_render_pictformat_t argb32Format_ = XCB_NONE;
    std::unordered_map<xcb_window_t, NamedWindow> named_;
    std::unordered_set<xcb_window_t> redirected_;
};

} // namespace wendlo
