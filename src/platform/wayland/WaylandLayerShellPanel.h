#pragma once

#include "platform/Logging.h"
#include "platform/Observable.h"
#include "platform/SwitcherOverlayPanel.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace wendlo {

class WaylandConnection;

// The overlay panel on a wlroots compositor: a layer-shell surface on the overlay layer, above every
// window and full-screen one, centred on the output the compositor chooses (the one with the focus),
// that takes the keyboard to itself while it is up (exclusive keyboard interactivity), so that Tab,
// the arrows, Escape, typed text and the release of Alt reach the program through it.
//
// Its content is an ordinary Qt widget that is never shown: it is drawn into shared-memory buffers
// (wl_shm, premultiplied ARGB, the layout of QImage's ARGB32_Premultiplied) at the scale of the output
// the surface is on (sharp on a doubled screen once the compositor says which one), and drawn again whenever
// `observeContentChanges` says its content changed, and when its frame changes.
//
// `orderFrontRegardless` makes the surface and commits it without a buffer; the compositor's first
// configure is acknowledged and answered with the drawn buffer, which maps it. `orderOut` destroys
// the surface at once, so the keyboard goes back to the window that had it: the panel never keeps it
// a moment longer than it is up. The compositor's frame callback after the first buffer of a
// presentation tells when it is on screen ("the overlay panel is on screen", a debug line of the log,
// as "the overlay panel is down" is of `orderOut`).
//
// Main thread only. The objects of `protocols` belong to a connection whose events the run loop
// dispatches; the panel only sends requests and flushes.
class WaylandLayerShellPanel final : public SwitcherOverlayPanel {
public:
    struct Protocols {
        wl_display* display = nullptr;
        wl_compositor* compositor = nullptr;
        wl_shm* shm = nullptr;
        zwlr_layer_shell_v1* layerShell = nullptr;
        // The scale of an output the surface entered (2 on a doubled screen); 1 when unknown.
        std::function<std::int32_t(const wl_output* output)> outputScale;
        std::shared_ptr<const void> owner; // keeps the objects above alive as long as the panel
    };
    // The protocols of `connection`, with its layer shell bound (and destroyed with the last panel);
    // the layer shell is null when the compositor offers none.
    static Protocols protocolsOf(const std::shared_ptr<WaylandConnection>& connection);
    // Lays the content out for the whole panel's size and the part of it drawn (panel coordinates).
    using ContentLayout = std::function<void(Size panelSize, Rect visibleInPanel)>;
    // The area a panel can show in, in points (the largest output's); the panel is cut to it.
    using DisplayArea = std::function<Rect()>;
    // Calls its argument whenever what the content draws changed.
    using ContentChanges = std::function<Subscription(std::function<void()>)>;

    WaylandLayerShellPanel(Protocols protocols, std::unique_ptr<QWidget> content, ContentLayout layoutContent,
                           DisplayArea displayArea, ContentChanges observeContentChanges);
    ~WaylandLayerShellPanel() override;
    WaylandLayerShellPanel(const WaylandLayerShellPanel&) = delete;
    WaylandLayerShellPanel& operator=(const WaylandLayerShellPanel&) = delete;

    void setFrame(Rect frame, bool display) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void drawContentAhead() override;
    Rect frame() const override { return frame_; }
    bool isVisible() const override { return !orderedOut_; }

    QWidget& content() const { return *content_; }
    // Whether the compositor has shown the current presentation (its frame callback came).
    bool isOnScreen() const { return onScreen_; }
    // How many buffers were handed to the compositor, for tests and benchmarks.
    int drawCount() const { return drawCount_; }
    // Pixels per point of the buffers: the scale of the output the surface is on.
    int bufferScale() const { return scale_; }

private:
    struct Buffer;
    static void configured(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                           std::uint32_t width, std::uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1* surface);
    static void frameDone(void* data, wl_callback* callback, std::uint32_t time);
    static void enteredOutput(void* data, wl_surface* surface, wl_output* output);
    static void bufferReleased(void* data, wl_buffer* buffer);

    void createSurface();
    void destroySurface();
    void draw();
    void scheduleDraw();
    Buffer* freeBuffer();
    void flush();

    Protocols protocols_;
    std::unique_ptr<QWidget> content_;
    ContentLayout layoutContent_;
    DisplayArea displayArea_;
    Subscription contentChanges_;
    Logger log_{LogCategory::overlay};

    Rect frame_;
    int width_ = 1;
    int height_ = 1;
    int scale_ = 1;
    bool orderedOut_ = true;
    bool configured_ = false;
    bool drawScheduled_ = false;
    bool onScreen_ = false;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    wl_callback* frameCallback_ = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    int drawCount_ = 0;
    // Work scheduled on the event loop does nothing once the panel is gone.
    std::shared_ptr<WaylandLayerShellPanel*> lifetime_ = std::make_shared<WaylandLayerShellPanel*>(this);
};

} // namespace wendlo
