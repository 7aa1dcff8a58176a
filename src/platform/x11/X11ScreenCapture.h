#pragma once

#include "platform/RunLoop.h"
#include "platform/ScreenCapture.h"
#include "platform/x11/X11Session.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <xcb/damage.h>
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
//
// With the Damage extension, a window's last capture is kept together with a damage record of the
// window: asked again at the same size before anything in the window was drawn, it answers at once
// with that same image. With a run loop, a captured window that is drawn in is captured again in the
// background `refreshDelay` seconds after the first drawing since its capture, and at most once every
// `shortestRefreshInterval` seconds, so that the next request finds its picture current.
// The server tells of a window's first drawing after each capture only, so a window that draws all
// the time costs a few events and captures a second, whatever it draws. A window that nobody asked
// for in the last `refreshWhileRequestedWithin` seconds, or that was captured
// `refreshesWhileUnrequested` times in the background and not asked for in the last
// `letGoUnrequestedAfter` seconds (it keeps drawing while the switcher is not shown), is let go: its damage
// record is dropped and its redirection ended, so that it costs the server nothing more than without this
// program; it is named again at the next request. Its last capture still answers while it cannot be named.
// Unmapping a window over a redirected one (the switcher's own panel, a popup) does not count as a
// drawing in it: the server reports the uncovered part as drawn, though the picture is the same.
// Once a burst of captures is over (every window's at launch, the refreshes after a gesture), the
// heap's freed pages are given back to the system, so that the replies read in it are not kept.
class X11ScreenCapture final : public ScreenCapture, public std::enable_shared_from_this<X11ScreenCapture> {
public:
    // Pixel sizes beyond this (either way) are refused: X11 drawables are at most 32767 wide.
    static constexpr int largestCapturePixelLength = 8192;

    // A window of more pixels than this is never named (see `tooLargeToName`): 64 MB of the server's
    // memory, more than a 5K screen's worth.
    static constexpr long largestNamedPixelCount = 4096L * 4096L;

    static constexpr double refreshDelay = 0.15;
    static constexpr double shortestRefreshInterval = 0.5;
    static constexpr int refreshesWhileUnrequested = 4;
    // Longer than the thumbnail service keeps a preview (3 s): a window whose card is shown again and
    // again is asked for at least that often, and is never let go.
    static constexpr double letGoUnrequestedAfter = 5.0;

    static std::shared_ptr<X11ScreenCapture> make(std::shared_ptr<X11Session> session,
                                                  std::shared_ptr<RunLoop> runLoop = nullptr);

    bool preflightScreenCaptureAccess() const override { return available_; }
    Task<ShareableContentReference> shareableContent(ShareableContentOptions options) override;
    Task<ImageReference> captureWindowImage(const ShareableWindow& window,
                                            const WindowScreenshotConfiguration& configuration) override;

    // Test seams: the windows whose pixmap is named now (or being named), and dropping every name, so
    // that the next capture of each window names it afresh.
    std::size_t namedWindowCountForTesting() const { return named_.size(); }
    bool holdsPictureForTesting(xcb_window_t window) const { return named_.contains(window); }
    bool isRedirectedForTesting(xcb_window_t window) const { return redirected_.contains(window); }
    void releaseNamedPixmapsForTesting() { named_.clear(); }
    void setLetGoUnrequestedAfterForTesting(double seconds) { letGoUnrequestedAfter_ = seconds; }
    // How many captures went to the server (answers from a kept capture do not count).
    std::size_t serverCaptureCountForTesting() const { return serverCaptureCount_; }
    // How many reports of drawing were found to be a window uncovered, not drawn in.
    std::size_t uncoveredCountForTesting() const { return uncoveredCount_; }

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

    // A window's last capture and whether the window was drawn in since it was taken.
    struct LatestCapture {
        ImageReference image;
        int pixelWidth = 0;
        int pixelHeight = 0;
        bool damaged = true;
        bool refreshScheduled = false;
        int unrequestedRefreshCount = 0; // background captures since a caller last asked
        xcb_damage_damage_t damage = XCB_NONE;
        Date capturedAt;
        Date requestedAt;
    };
    static constexpr double refreshWhileRequestedWithin = 60.0;
    // After this many captures, the end of the last one in flight gives the heap's freed pages back.
    static constexpr std::size_t burstCaptureCount = 16;
    static constexpr double uncoveringSpan = 0.05;

    void queryExtensions();
    void watchUncovering();
    void noteDamage(xcb_window_t window);
    void refresh(xcb_window_t window);
    void scheduleRefresh(xcb_window_t window, LatestCapture& latest);
    void letGo(xcb_window_t window, LatestCapture& latest);
    bool holdsCapture(xcb_window_t window) const;
    bool tooLargeToName(xcb_window_t window);
    void trackDamage(xcb_window_t window);
    void forgetLatest(xcb_window_t window, bool windowAlive);
    void handleEvent(const xcb_generic_event_t& event);
    Task<NamedPixmapReference> namedPixmap(xcb_window_t window);
    static Task<NamedPixmapReference> nameWindowPixmap(std::shared_ptr<X11ScreenCapture> self,
                                                       xcb_window_t window, xcb_pixmap_t pixmap);
    // `requested`: asked for by a caller, not a refresh of the capture's own.
    static Task<ImageReference> capture(std::shared_ptr<X11ScreenCapture> self, xcb_window_t window,
                                        WindowScreenshotConfiguration configuration, bool requested);
    static Task<ImageReference> scaledImage(std::shared_ptr<X11ScreenCapture> self,
                                            NamedPixmapReference source, int pixelWidth, int pixelHeight);
    ImageReference imageFrom(const xcb_get_image_reply_t& reply, int pixelWidth, int pixelHeight) const;

    std::shared_ptr<X11Session> session_;
    std::shared_ptr<RunLoop> runLoop_;
    Subscription eventSubscription_;
    Subscription sessionSubscription_;
    bool available_ = false;
    bool padsEdges_ = false; // RENDER 0.10: repeat the edge pixels, so the borders do not fade
    xcb_render_pictformat_t rgb24Format_ = XCB_NONE;
    xcb_render_pictformat_t argb32Format_ = XCB_NONE;
    std::unordered_map<xcb_window_t, NamedWindow> named_;
    std::unordered_map<xcb_window_t, LatestCapture> latest_;
    std::uint8_t damageEventBase_ = 0; // 0: no Damage extension, nothing is kept
    std::size_t serverCaptureCount_ = 0;
    std::size_t capturesInFlight_ = 0;
    std::size_t capturesSinceFreeing_ = 0;
    double letGoUnrequestedAfter_ = letGoUnrequestedAfter;
    std::size_t uncoveredCount_ = 0;
    // When a child of the root was last unmapped: damage reported less than `uncoveringSpan` seconds
    // later is what it uncovered (a window's own single drawing in that span goes unseen; one that
    // keeps drawing is reported again at once).
    std::optional<Date> uncoveredAt_;
    std::unordered_set<xcb_window_t> redirected_;
    std::unordered_set<xcb_window_t> refusedAsTooLarge_; // said so in the log once
};

} // namespace wendlo
