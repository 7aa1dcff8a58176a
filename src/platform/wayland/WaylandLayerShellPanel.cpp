/*
 * Shows a Qt widget on a layer-shell surface by rendering it into shared-memory buffers.
 * orderFrontRegardless creates the surface and commits it empty; the configure event then permits
 * drawing, and draw takes a free buffer, renders into it, attaches it and commits. Frame changes,
 * content changes and a new output scale lead to the same draw, at once or through a zero-delay
 * timer that merges requests. Before the configure, draw does nothing, and the configure picks up
 * whatever size and content are current by then. A buffer counts as busy from its commit until the
 * compositor releases it or the surface is destroyed.
 */
#include "platform/wayland/WaylandLayerShellPanel.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/protocols/LayerShell.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <wayland-client-protocol.h>

namespace wendlo {

namespace {

constexpr const char* surfaceNamespace = "wendlo";
// A presentation draws into one buffer while the compositor reads the other; a few more cover a
// resize while both are held.
constexpr std::size_t mostBuffers = 4;

} // namespace

// A buffer of shared memory the compositor reads the panel's pixels from.
struct WaylandLayerShellPanel::Buffer {
    wl_buffer* buffer = nullptr;
    // mmap reports failure with MAP_FAILED, not null, so this start value tells the destructor
    // there is nothing to unmap.
    void* memory = MAP_FAILED;
    std::size_t size = 0;
    int width = 0;
    int height = 0;
    bool busy = false; // attached, and not yet released by the compositor

    // Also cleans up a half-made buffer when freeBuffer gives up early.
    ~Buffer() {
        if (buffer) {
            wl_buffer_destroy(buffer);
        }
        if (memory != MAP_FAILED) {
            ::munmap(memory, size);
        }
    }
};

void WaylandLayerShellPanel::bufferReleased(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}

WaylandLayerShellPanel::Protocols
WaylandLayerShellPanel::protocolsOf(const std::shared_ptr<WaylandConnection>& connection) {
    // Becomes the type-erased owner in Protocols. The destructor body runs before the members go,
    // so the layer shell is destroyed while its connection still exists.
    struct Bound {
        std::shared_ptr<WaylandConnection> connection;
        zwlr_layer_shell_v1* layerShell = nullptr;
        ~Bound() {
            if (layerShell) {
                layershell::destroyShell(layerShell);
                connection->flush();
            }
        }
    };
    auto bound = std::make_shared<Bound>();
    bound->connection = connection;
    bound->layerShell =
        connection->bind<zwlr_layer_shell_v1>(layershell::shellInterface, layershell::version);
    return Protocols{connection->display(),
                     connection->compositor(),
                     connection->shm(),
                     bound->layerShell,
                     [weak = std::weak_ptr<WaylandConnection>(connection)](const wl_output* output) {
                         // The weak reference keeps this function from holding the connection open
                         // by itself. A closed connection or an unknown output gives 1.
                         const auto strong = weak.lock();
                         const WaylandOutput* known = strong ? strong->output(output) : nullptr;
                         return known ? std::max(1, known->scale) : 1;
                     },
                     bound};
}

WaylandLayerShellPanel::WaylandLayerShellPanel(Protocols protocols, std::unique_ptr<QWidget> content,
                                               ContentLayout layoutContent, DisplayArea displayArea,
                                               ContentChanges observeContentChanges)
    : protocols_(protocols), content_(std::move(content)), layoutContent_(std::move(layoutContent)),
      displayArea_(std::move(displayArea)) {
    // Drawn into memory only: the widget never becomes a window of Qt's own.
    content_->setAttribute(Qt::WA_DontShowOnScreen);
    content_->setFocusPolicy(Qt::NoFocus);
    if (observeContentChanges) {
        // The callback holds only a weak reference to lifetime_, so a change reported after the
        // panel is gone does nothing.
        contentChanges_ = observeContentChanges([alive = std::weak_ptr<WaylandLayerShellPanel*>(lifetime_)] {
            if (auto panel = alive.lock()) {
                (*panel)->scheduleDraw();
            }
        });
    }
}

WaylandLayerShellPanel::~WaylandLayerShellPanel() {
    // The subscription ends first, so no change can schedule a drawing during teardown. The
    // buffers go after the surface that shows them, and the flush sends it all while protocols_
    // still holds the display.
    contentChanges_.reset();
    destroySurface();
    buffers_.clear();
    flush();
}

void WaylandLayerShellPanel::setFrame(Rect frame, bool display) {
    frame_ = frame;
    // Only the origin is rounded; frame() keeps returning the rectangle as given.
    const Rect drawn{{std::round(frame.minX()), std::round(frame.minY())}, frame.size};
    Rect visible = displayArea_ ? drawn.intersected(displayArea_()) : drawn;
    // A frame outside the display area still gets one point, because an unanchored layer surface
    // must have a size above 0.
    if (visible.width() < 1 || visible.height() < 1) {
        visible = Rect::make(drawn.minX(), drawn.minY(), 1, 1);
    }
    width_ = std::max(1, int(std::ceil(visible.width())));
    height_ = std::max(1, int(std::ceil(visible.height())));
    content_->setGeometry(0, 0, width_, height_);
    // A frame at (-10, 20) of 800 by 300 in an area of 600 by 400 from the origin is cut to 600 by
    // 300; the layout receives the full 800 by 300 and the visible part at (10, 0).
    layoutContent_(frame.size,
                   Rect::make(visible.minX() - drawn.minX(), visible.minY() - drawn.minY(), width_, height_));
    if (layerSurface_) {
        // The new size takes effect with the next commit, which draw makes.
        layershell::setSize(layerSurface_, std::uint32_t(width_), std::uint32_t(height_));
    }
    if (display) {
        draw();
    } else {
        scheduleDraw();
    }
}

void WaylandLayerShellPanel::orderFrontRegardless() {
    // Already up: the presentation continues as it is. After the compositor closed the surface,
    // surface_ is null and a new one is made.
    if (!orderedOut_ && surface_) {
        return;
    }
    orderedOut_ = false;
    // Makes the next draw ask for a frame callback again.
    onScreen_ = false;
    createSurface();
}

void WaylandLayerShellPanel::orderOut() {
    if (!std::exchange(orderedOut_, true)) {
        log_.debug("the overlay panel is down");
    }
    // At once: the keyboard goes back to the window that had it with the surface.
    destroySurface();
    // Unflushed, the destroy requests would wait in the client's queue and the surface would keep
    // the keyboard.
    flush();
}

// Uses the same render call as draw but touches neither surface nor buffers, so it also works
// while the panel is down.
void WaylandLayerShellPanel::drawContentAhead() {
    // What the next presentation draws (fonts, glyphs, images) is prepared by drawing it once here.
    QImage scratch(std::max(1, width_), std::max(1, height_), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    content_->render(&scratch, QPoint(), QRegion(), QWidget::DrawChildren);
}

void WaylandLayerShellPanel::createSurface() {
    if (!protocols_.compositor || !protocols_.layerShell || !protocols_.shm) {
        log_.error("the compositor offers no layer shell; the overlay cannot be shown");
        return;
    }
    surface_ = wl_compositor_create_surface(protocols_.compositor);
    // libwayland keeps the pointer to a listener, not a copy, so the listeners here are static.
    static const wl_surface_listener surfaceEvents = {&WaylandLayerShellPanel::enteredOutput,
                                                      [](void*, wl_surface*, wl_output*) {}};
    wl_surface_add_listener(surface_, &surfaceEvents, this);
    // The pointer passes through, as it does on X11: the panel is worked with the keyboard alone.
    wl_region* nothing = wl_compositor_create_region(protocols_.compositor);
    // An empty region accepts no input; a null one would mean the whole surface. The compositor
    // copies it, so it can be destroyed right away.
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
    layerSurface_ = layershell::getLayerSurface(protocols_.layerShell, surface_, nullptr,
                                                layershell::Layer::overlay, surfaceNamespace);
    static const layershell::SurfaceListener listener = {&WaylandLayerShellPanel::configured,
                                                         &WaylandLayerShellPanel::closed};
    layershell::addSurfaceListener(layerSurface_, &listener, this);
    layershell::setSize(layerSurface_, std::uint32_t(width_), std::uint32_t(height_));
    layershell::setAnchor(layerSurface_, 0); // centred
    layershell::setKeyboardInteractivity(layerSurface_, layershell::KeyboardInteractivity::exclusive);
    // The first commit carries no buffer; the compositor answers it with the configure that maps it.
    wl_surface_commit(surface_);
    flush();
}

// Can be called repeatedly, as each pointer is checked and then cleared. The layer surface has to
// go before the wl_surface it gives a role to.
void WaylandLayerShellPanel::destroySurface() {
    if (frameCallback_) {
        wl_callback_destroy(frameCallback_);
        frameCallback_ = nullptr;
    }
    if (layerSurface_) {
        layershell::destroySurface(layerSurface_);
        layerSurface_ = nullptr;
    }
    if (surface_) {
        wl_surface_destroy(surface_);
        surface_ = nullptr;
    }
    // The next surface must wait for its own configure; attaching a buffer earlier is a protocol
    // error.
    configured_ = false;
    // Nothing shows a buffer of a destroyed surface any more.
    for (const auto& buffer : buffers_) {
        buffer->busy = false;
    }
}

void WaylandLayerShellPanel::configured(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                                        std::uint32_t, std::uint32_t) {
    auto* panel = static_cast<WaylandLayerShellPanel*>(data);
    // The acknowledgement must come before the commit that answers it, which draw makes. The
    // suggested size is ignored in favour of the one from setFrame.
    layershell::ackConfigure(surface, serial);
    panel->configured_ = true;
    panel->draw();
}

void WaylandLayerShellPanel::closed(void* data, zwlr_layer_surface_v1*) {
    auto* panel = static_cast<WaylandLayerShellPanel*>(data);
    panel->log_.error("the compositor closed the overlay panel's surface");
    panel->destroySurface();
    panel->flush();
}

void WaylandLayerShellPanel::frameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* panel = static_cast<WaylandLayerShellPanel*>(data);
    wl_callback_destroy(callback);
    // Cleared so that destroySurface does not destroy the callback a second time.
    panel->frameCallback_ = nullptr;
    if (!std::exchange(panel->onScreen_, true)) {
        panel->log_.debug("the overlay panel is on screen");
    }
}

void WaylandLayerShellPanel::enteredOutput(void* data, wl_surface*, wl_output* output) {
    auto* panel = static_cast<WaylandLayerShellPanel*>(data);
    const int scale = panel->protocols_.outputScale ? panel->protocols_.outputScale(output) : 1;
    // The surface enters an output only once it is mapped, so a first drawing uses the last known
    // scale. Going from 1 to 2 turns a 600 by 300 panel's buffers into 1200 by 600 pixels.
    if (scale != panel->scale_) {
        panel->scale_ = scale;
        panel->draw();
    }
}

void WaylandLayerShellPanel::scheduleDraw() {
    // Several changes before the event loop turns give one drawing. While ordered out none is
    // needed, since the next configure draws the current content.
    if (drawScheduled_ || orderedOut_) {
        return;
    }
    drawScheduled_ = true;
    // After the change's other observers (the view's own) have run.
    QTimer::singleShot(0, content_.get(), [this] {
        // Cleared before drawing, so a change raised while rendering can schedule another. The
        // widget is the timer's context: destroying the panel destroys it and cancels the call.
        drawScheduled_ = false;
        draw();
    });
}

void WaylandLayerShellPanel::draw() {
    if (orderedOut_ || !configured_ || !surface_) {
        return;
    }
    Buffer* buffer = freeBuffer();
    if (!buffer) {
        return;
    }
    // The image wraps the shared memory without a copy; its row length must match the one given to
    // the pool in freeBuffer.
    QImage image(static_cast<uchar*>(buffer->memory), buffer->width, buffer->height, buffer->width * 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale_);
    // A reused buffer still holds an older picture, which would show through wherever the widget
    // paints nothing.
    image.fill(Qt::transparent);
    content_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (wl_surface_get_version(surface_) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(surface_, scale_);
    }
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    // The damage is counted in buffer pixels, not points, and covers everything because the whole
    // picture was redrawn.
    wl_surface_damage_buffer(surface_, 0, 0, buffer->width, buffer->height);
    // Only the first drawing of a presentation needs the callback, and it must be requested before
    // the commit it belongs to.
    if (!onScreen_ && !frameCallback_) {
        static const wl_callback_listener frameListener = {&WaylandLayerShellPanel::frameDone};
        frameCallback_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frameCallback_, &frameListener, this);
    }
    wl_surface_commit(surface_);
    buffer->busy = true;
    ++drawCount_;
    flush();
}

WaylandLayerShellPanel::Buffer* WaylandLayerShellPanel::freeBuffer() {
    for (const auto& buffer : buffers_) {
        // The size is compared in pixels, so a change of scale rules out old buffers just as a
        // resize does.
        if (!buffer->busy && buffer->width == width_ * scale_ && buffer->height == height_ * scale_) {
            return buffer.get();
        }
    }
    // Buffers of another size are of no more use once the compositor has let them go.
    std::erase_if(buffers_, [this](const std::unique_ptr<Buffer>& buffer) {
        // Busy buffers of a wrong size stay, as the compositor may still read them, and count
        // towards mostBuffers.
        return !buffer->busy && (buffer->width != width_ * scale_ || buffer->height != height_ * scale_);
    });
    if (buffers_.size() >= mostBuffers) {
        log_.error("the compositor holds every buffer of the overlay panel; skipping a drawing");
        return nullptr;
    }
    auto made = std::make_unique<Buffer>();
    made->width = width_ * scale_;
    made->height = height_ * scale_;
    // Four bytes a pixel: 1200 by 600 takes 2,880,000 bytes. Widening before multiplying keeps the
    // product out of int.
    made->size = std::size_t(made->width) * std::size_t(made->height) * 4;
    const int descriptor = ::memfd_create("wendlo-overlay", MFD_CLOEXEC);
    // A new memfd is empty; it needs its full length before the mapping can be written to.
    if (descriptor < 0 || ::ftruncate(descriptor, off_t(made->size)) != 0) {
        log_.error("cannot make shared memory for the overlay panel: %{public}s",
                   std::string(std::strerror(errno)));
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return nullptr;
    }
    made->memory = ::mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (made->memory == MAP_FAILED) {
        log_.error("cannot map shared memory for the overlay panel: %{public}s",
                   std::string(std::strerror(errno)));
        ::close(descriptor);
        return nullptr;
    }
    // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so both
    // pool and descriptor can be let go below.
    wl_shm_pool* pool = wl_shm_create_pool(protocols_.shm, descriptor, std::int32_t(made->size));
    made->buffer = wl_shm_pool_create_buffer(pool, 0, made->width, made->height, made->width * 4,
                                             WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(descriptor);
    static const wl_buffer_listener bufferListener = {&WaylandLayerShellPanel::bufferReleased};
    // The listener holds the Buffer's address, which stays the same when the vector grows because
    // each one is allocated separately.
    wl_buffer_add_listener(made->buffer, &bufferListener, made.get());
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

void WaylandLayerShellPanel::flush() {
    // Requests queue on the client side until flushed, so methods that must take effect promptly
    // end with this call.
    if (protocols_.display) {
        wl_display_flush(protocols_.display);
    }
}

} // namespace wendlo
