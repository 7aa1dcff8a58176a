#include "platform/x11/X11ScreenCapture.h"

#include "platform/FreedMemory.h"
#include "platform/Logging.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/composite.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::thumbnailCapture};

// RENDER's 16.16 fixed point: 1.5 becomes 98304. The whole part has 16 signed bits, so values must
// stay below 32768.
xcb_render_fixed_t fixed(double value) {
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536.0));
}

// Accepts just the layout with alpha, red, green and blue from the top byte down. imageFrom
// extracts the channels with these same shifts, so the two have to change together. Without alpha
// the mask must be 0, so that a format with an alpha channel is not taken for an opaque one.
bool isDirect(const xcb_render_pictforminfo_t& format, std::uint8_t depth, bool withAlpha) {
    const xcb_render_directformat_t& direct = format.direct;
    return format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == depth && direct.red_shift == 16 &&
           direct.red_mask == 0xff && direct.green_shift == 8 && direct.green_mask == 0xff &&
           direct.blue_shift == 0 && direct.blue_mask == 0xff &&
           (withAlpha ? direct.alpha_shift == 24 && direct.alpha_mask == 0xff : direct.alpha_mask == 0);
}

// Premultiplied (as RENDER keeps it) to straight alpha (as an Image holds it).
std::uint8_t unpremultiplied(std::uint32_t channel, std::uint32_t alpha) {
    // Alpha must not be 0, since it is the divisor; imageFrom handles that case itself. Adding
    // alpha / 2 rounds to nearest: channel 64 at alpha 128 gives 16384 / 128 = 128. The minimum
    // covers a channel larger than its alpha, which would otherwise overflow the byte.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

} // namespace

// The observers are registered here and not in the constructor because they need a weak_ptr, which
// exists once a shared_ptr owns the object. They hold it weakly so that the subscriptions, which
// are members of the object, do not keep it alive.
std::shared_ptr<X11ScreenCapture> X11ScreenCapture::make(std::shared_ptr<X11Session> session,
                                                         std::shared_ptr<RunLoop> runLoop) {
    auto capture = std::make_shared<X11ScreenCapture>(ConstructionKey(), std::move(session));
    capture->runLoop_ = std::move(runLoop);
    capture->eventSubscription_ = capture->session_->connection().observeEvents(
        [weakCapture = std::weak_ptr(capture)](const xcb_generic_event_t& event) {
            if (auto strong = weakCapture.lock()) {
                strong->handleEvent(event);
            }
        });
    capture->sessionSubscription_ = capture->session_->observeChanges(
        [weakCapture = std::weak_ptr(capture)](const X11SessionChange& change) {
            auto strong = weakCapture.lock();
            // The window may live on without being a client, hence the true: its damage record
            // still exists and has to be destroyed. The entry in redirected_ stays, because the
            // redirection is not undone.
            if (strong && change.kind == X11SessionChange::Kind::clientRemoved) {
                strong->named_.erase(change.window);
                strong->forgetLatest(change.window, true);
            }
        });
    return capture;
}

X11ScreenCapture::X11ScreenCapture(ConstructionKey, std::shared_ptr<X11Session> session)
    : session_(std::move(session)) {
    queryExtensions();
    if (damageEventBase_ != 0) {
        watchUncovering();
    }
}

// The root's children unmapped (a popup, the switcher's own panel, a minimised window's frame) are
// seen, to tell the drawings they uncover from a window's own; the other selections on the root of
// this connection stay.
void X11ScreenCapture::watchUncovering() {
    X11Connection& connection = session_->connection();
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, connection.root()), nullptr));
    connection.noteSynchronousReply();
    if (!attributes) {
        return;
    }
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection.root(), XCB_CW_EVENT_MASK, &mask);
}

// Runs when the last holder lets go. That may be a capture still in progress, so erasing an entry
// from named_ does not take the pixmap away from a capture that is using it. If the connection is
// gone there is nothing to send, as the server frees a client's resources when it disconnects.
X11ScreenCapture::NamedPixmap::~NamedPixmap() {
    if (auto strong = connection.lock()) {
        if (picture != XCB_NONE) {
            xcb_render_free_picture(strong->connection(), picture);
        }
        xcb_free_pixmap(strong->connection(), pixmap);
    }
}

// Runs once, from the constructor, and blocks for its replies. Each early return comes before
// available_ is set, and leaves captures and window lists turned off.
void X11ScreenCapture::queryExtensions() {
    X11Connection& connection = session_->connection();
    xcb_connection_t* c = connection.connection();
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    connection.noteSynchronousReply();
    if (!composite || !composite->present || !render || !render->present) {
        log.info("the X server lacks Composite or RENDER; windows show no previews");
        return;
    }
    // All three requests go out before the first wait, so they share one round trip. Composite and
    // RENDER also expect a client to announce its version before it uses them.
    const auto compositeCookie = xcb_composite_query_version(c, 0, 4);
    const auto renderCookie = xcb_render_query_version(c, 0, 11);
    const auto formatsCookie = xcb_render_query_pict_formats(c);
    XcbReply<xcb_composite_query_version_reply_t> compositeVersion(
        xcb_composite_query_version_reply(c, compositeCookie, nullptr));
    XcbReply<xcb_render_query_version_reply_t> renderVersion(
        xcb_render_query_version_reply(c, renderCookie, nullptr));
    XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(c, formatsCookie, nullptr));
    connection.noteSynchronousReply();
    // NameWindowPixmap, on which every capture depends, came with Composite 0.2.
    const bool namesPixmaps =
        compositeVersion && (compositeVersion->major_version > 0 || compositeVersion->minor_version >= 2);
    if (!namesPixmaps || !renderVersion || !formats) {
        log.info("the X server's Composite is older than 0.2; windows show no previews");
        return;
    }
    padsEdges_ = renderVersion->major_version > 0 || renderVersion->minor_version >= 10;
    for (auto format = xcb_render_query_pict_formats_formats_iterator(formats.get()); format.rem > 0;
         xcb_render_pictforminfo_next(&format)) {
        if (isDirect(*format.data, 24, false)) {
            rgb24Format_ = format.data->id;
        } else if (isDirect(*format.data, 32, true)) {
            argb32Format_ = format.data->id;
        }
    }
    // Both are needed: the 24-bit format reads windows without alpha, and the 32-bit one reads
    // windows with alpha and is the format of every scaled target.
    available_ = rgb24Format_ != XCB_NONE && argb32Format_ != XCB_NONE;
    if (!available_) {
        log.info("the X server's RENDER has no 24- and 32-bit true-colour formats; windows show no previews");
        return;
    }
    // Without Damage every request is a capture.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    // Damage is optional. Without it damageEventBase_ keeps its initial value, and capture skips
    // the tracking and the reuse of pictures while that value is 0.
    if (damage && damage->present) {
        XcbReply<xcb_damage_query_version_reply_t> damageVersion(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        connection.noteSynchronousReply();
        if (damageVersion) {
            damageEventBase_ = damage->first_event;
        }
    }
}

// Creates the window's entry in latest_ if there is none, and at most one damage record for it. At
// the level NON_EMPTY the server sends an event when the damaged area stops being empty, then
// stays silent until noteDamage empties it.
void X11ScreenCapture::trackDamage(xcb_window_t window) {
    LatestCapture& latest = latest_[window];
    if (latest.damage == XCB_NONE) {
        xcb_connection_t* c = session_->connection().connection();
        latest.damage = xcb_generate_id(c);
        xcb_damage_create(c, latest.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
}

void X11ScreenCapture::forgetLatest(xcb_window_t window, bool windowAlive) {
    const auto found = latest_.find(window);
    if (found == latest_.end()) {
        return;
    }
    // A destroyed window took its damage record with it.
    if (windowAlive && found->second.damage != XCB_NONE) {
        xcb_damage_destroy(session_->connection().connection(), found->second.damage);
    }
    latest_.erase(found);
}

// The damage record reports only its first drawing after a capture emptied it (level NonEmpty): a
// window that draws all the time raises one event per refresh, not one per drawing.
void X11ScreenCapture::noteDamage(xcb_window_t window) {
    const auto found = latest_.find(window);
    if (found == latest_.end()) {
        return;
    }
    LatestCapture& latest = found->second;
    // A redirected window keeps its picture when another one over it goes: the server only copies
    // it back to the screen, which it reports as drawing in the whole uncovered part. Emptied, so
    // that the window's own next drawing is reported.
    const bool uncovering =
        runLoop_ && uncoveredAt_ && runLoop_->now().secondsSince(*uncoveredAt_) < uncoveringSpan;
    if (uncovering && !latest.damaged && latest.image && redirected_.contains(window)) {
        xcb_damage_subtract(session_->connection().connection(), latest.damage, XCB_NONE, XCB_NONE);
        ++uncoveredCount_;
        return;
    }
    latest.damaged = true;
    scheduleRefresh(window, latest);
}

// Once the drawing that raised the event is `refreshDelay` old, and never sooner than
// `shortestRefreshInterval` after the last capture, so that a window drawing all the time costs a
// few captures a second at most; a window that kept drawing while nobody asked for it is let go.
void X11ScreenCapture::scheduleRefresh(xcb_window_t window, LatestCapture& latest) {
    if (!runLoop_ || !latest.image || latest.refreshScheduled) {
        return;
    }
    const Date now = runLoop_->now();
    const double unrequested = now.secondsSince(latest.requestedAt);
    if ((latest.unrequestedRefreshCount >= refreshesWhileUnrequested &&
         unrequested > letGoUnrequestedAfter_) ||
        unrequested > refreshWhileRequestedWithin) {
        letGo(window, latest);
        return;
    }
    latest.refreshScheduled = true;
    const double delay =
        std::max(refreshDelay, shortestRefreshInterval - now.secondsSince(latest.capturedAt));
    runLoop_->dispatchAfter(delay, [weakSelf = weak_from_this(), window] {
        if (auto self = weakSelf.lock()) {
            self->refresh(window);
        }
    });
}

// Until it is asked for again, the window costs the server nothing: no damage record is kept up to
// date and it is drawn on screen directly, without a pixmap of its own. Its last capture stays, to
// answer for it while it cannot be named (minimised).
void X11ScreenCapture::letGo(xcb_window_t window, LatestCapture& latest) {
    xcb_connection_t* c = session_->connection().connection();
    if (latest.damage != XCB_NONE) {
        xcb_damage_destroy(c, latest.damage);
        latest.damage = XCB_NONE;
    }
    latest.damaged = true;
    named_.erase(window);
    if (redirected_.erase(window) > 0) {
        xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
}

void X11ScreenCapture::refresh(xcb_window_t window) {
    const auto found = latest_.find(window);
    if (found == latest_.end()) {
        return;
    }
    LatestCapture& latest = found->second;
    latest.refreshScheduled = false;
    if (!latest.damaged) {
        return;
    }
    (void)capture(shared_from_this(), window, {latest.pixelWidth, latest.pixelHeight, false}, false);
}

void X11ScreenCapture::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (const auto latest = latest_.find(notify.window); latest != latest_.end()) {
            latest->second.damaged = true;
            // Grown beyond what is ever named: the server would keep a pixmap of its new size.
            if (double(notify.width) * double(notify.height) > double(largestNamedPixelCount)) {
                letGo(notify.window, latest->second);
            }
        }
        const auto found = named_.find(notify.window);
        if (found == named_.end()) {
            break;
        }
        // A resized window has a new pixmap; the one named before keeps the old size and picture.
        const NamedPixmapReference* named = found->second.naming.result();
        if (!named || !*named || (*named)->width != notify.width || (*named)->height != notify.height) {
            named_.erase(found);
        }
        break;
    }
    case XCB_MAP_NOTIFY:
        // Mapping gives the window a new pixmap as well.
        named_.erase(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
        if (const auto latest = latest_.find(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
            latest != latest_.end()) {
            latest->second.damaged = true;
        }
        break;
    case XCB_UNMAP_NOTIFY: {
        // The server copies what it uncovers back to the screen when it next waits for requests, and
        // reports that as damage just after.
        const auto& notify = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if (notify.event == session_->connection().root() && runLoop_) {
            uncoveredAt_ = runLoop_->now();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        named_.erase(window);
        redirected_.erase(window);
        refusedAsTooLarge_.erase(window);
        forgetLatest(window, false);
        break;
    }
    default:
        if (damageEventBase_ != 0 && (event.response_type & 0x7f) == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
            noteDamage(reinterpret_cast<const xcb_damage_notify_event_t&>(event).drawable);
        }
        break;
    }
}

Task<ShareableContentReference> X11ScreenCapture::shareableContent(ShareableContentOptions options) {
    if (!available_) {
        return Task<ShareableContentReference>::completed(nullptr);
    }
    auto content = std::make_shared<ShareableContent>();
    for (const X11Client* client : session_->clientsFrontToBack()) {
        const bool onScreen = session_->isOnScreen(*client);
        if ((options.excludingDesktopWindows && client->classification().isDesktopElement) ||
            (options.onScreenWindowsOnly && !onScreen) ||
            (client->isMinimized() && !named_.contains(client->window) && !holdsCapture(client->window))) {
            continue;
        }
        content->windows.push_back(
            {client->window, client->processIdentifier, client->title, client->frame, onScreen});
    }
    return Task<ShareableContentReference>::completed(std::move(content));
}

bool X11ScreenCapture::holdsCapture(xcb_window_t window) const {
    const auto found = latest_.find(window);
    return found != latest_.end() && found->second.image;
}

Task<ImageReference>
X11ScreenCapture::captureWindowImage(const ShareableWindow& window,
                                     const WindowScreenshotConfiguration& configuration) {
    return capture(shared_from_this(), window.windowID, configuration, true);
}

Task<ImageReference> X11ScreenCapture::capture(std::shared_ptr<X11ScreenCapture> self, xcb_window_t window,
                                               WindowScreenshotConfiguration configuration, bool requested) {
    const int width = configuration.pixelWidth, height = configuration.pixelHeight;
    if (width < 1 || height < 1 || width > largestCapturePixelLength || height > largestCapturePixelLength) {
        log.debug("refused a capture of window %u at %d x %d pixels", window, width, height);
        co_return nullptr;
    }
    // A window the session no longer manages may already be gone, or its id taken by another one.
    if (!self->available_ || !self->session_->client(window)) {
        co_return nullptr;
    }
    if (self->damageEventBase_ != 0) {
        self->trackDamage(window);
        LatestCapture& latest = self->latest_[window];
        if (requested && self->runLoop_) {
            latest.requestedAt = self->runLoop_->now();
        }
        latest.unrequestedRefreshCount = requested ? 0 : latest.unrequestedRefreshCount + 1;
        if (!latest.damaged && latest.image && latest.pixelWidth == width && latest.pixelHeight == height) {
            co_return latest.image;
        }
        // Emptied before the picture is read: drawing from here on is reported and marks it again,
        // and this capture shows at least what was drawn before.
        xcb_damage_subtract(self->session_->connection().connection(), latest.damage, XCB_NONE, XCB_NONE);
        latest.damaged = false;
    }
    ++self->serverCaptureCount_;
    ++self->capturesInFlight_;
    ++self->capturesSinceFreeing_;
    const Task<NamedPixmapReference> naming = self->namedPixmap(window);
    const NamedPixmapReference named = co_await naming;
    ImageReference image;
    if (named) {
        const Task<ImageReference> scaled = scaledImage(self, named, width, height);
        image = co_await scaled;
    }
    if (--self->capturesInFlight_ == 0 && self->capturesSinceFreeing_ >= burstCaptureCount) {
        // A burst of captures is over: the replies it read are freed, and the heap would keep
        // their space for good.
        self->capturesSinceFreeing_ = 0;
        returnFreedMemory();
    }
    if (const auto latest = self->latest_.find(window); latest != self->latest_.end()) {
        if (image) {
            // A window drawn again as it was (uncovered, say) gives the same image, and with it the
            // previews already made from it.
            const ImageReference& kept = latest->second.image;
            if (kept && kept->pixelWidth == image->pixelWidth && kept->pixelHeight == image->pixelHeight &&
                kept->rgbaPixels == image->rgbaPixels) {
                image = kept;
            }
            latest->second.image = image;
            latest->second.pixelWidth = width;
            latest->second.pixelHeight = height;
            latest->second.capturedAt = self->runLoop_ ? self->runLoop_->now() : Date();
            // Drawn in while it was being captured (the first redirection draws it whole): taken again.
            if (latest->second.damaged) {
                self->scheduleRefresh(window, latest->second);
            }
        } else {
            latest->second.damaged = true;
            // A window let go and minimised since cannot be named; it still looks as it did.
            image = latest->second.image;
        }
    }
    co_return image;
}

Task<X11ScreenCapture::NamedPixmapReference> X11ScreenCapture::namedPixmap(xcb_window_t window) {
    if (const auto found = named_.find(window); found != named_.end()) {
        return found->second.naming;
    }
    if (tooLargeToName(window)) {
        return Task<NamedPixmapReference>::completed(nullptr);
    }
    xcb_connection_t* c = session_->connection().connection();
    // Only a redirected window has a pixmap of its own to name. Automatic: the server still draws it
    // on screen as before.
    if (redirected_.insert(window).second) {
        xcb_composite_redirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_composite_name_window_pixmap(c, window, pixmap);
    Task<NamedPixmapReference> naming = nameWindowPixmap(shared_from_this(), window, pixmap);
    // A naming that fails later takes its entry out again; one that failed at once (a broken
    // connection) leaves none.
    if (!naming.isCompleted() || *naming.result()) {
        named_[window] = {pixmap, naming};
    }
    return naming;
}

// Redirecting a window makes the server keep a pixmap of the window's whole size, 4 bytes a pixel,
// for as long as the name is held: a huge window would cost it gigabytes for a card of a few
// hundred pixels. Such a window shows its application's icon; said once per window.
bool X11ScreenCapture::tooLargeToName(xcb_window_t window) {
    const X11Client* client = session_->client(window);
    if (!client) {
        return false;
    }
    const double pixels = client->frame.size.width * client->frame.size.height;
    if (pixels <= double(largestNamedPixelCount)) {
        return false;
    }
    if (refusedAsTooLarge_.insert(window).second) {
        log.info("window %u is %d x %d pixels, too large to preview; its card shows the application icon",
                 window, int(client->frame.size.width), int(client->frame.size.height));
    }
    return true;
}

Task<X11ScreenCapture::NamedPixmapReference>
X11ScreenCapture::nameWindowPixmap(std::shared_ptr<X11ScreenCapture> self, xcb_window_t window,
                                   xcb_pixmap_t pixmap) {
    X11Connection& connection = self->session_->connection();
    xcb_connection_t* c = connection.connection();
    // The geometry of the pixmap tells whether the naming worked (it fails for a window that is not
    // viewable) and gives its depth and size.
    const auto cookie = xcb_get_geometry(c, pixmap);
    const X11Connection::Reply reply = co_await connection.replyAsync(cookie.sequence);
    const auto geometry = X11Connection::replyAs<xcb_get_geometry_reply_t>(reply);
    // A picture's format must have the depth of its pixmap, so depths other than 24 and 32 cannot
    // be captured.
    const xcb_render_pictformat_t format = !geometry               ? XCB_NONE
                                           : geometry->depth == 32 ? self->argb32Format_
                                           : geometry->depth == 24 ? self->rgb24Format_
                                                                   : XCB_NONE;
    if (!geometry || format == XCB_NONE) {
        if (geometry) {
            // The pixmap exists in this case, and no NamedPixmap owns it yet to free it.
            xcb_free_pixmap(c, pixmap);
            log.debug("window %u has depth %u; no capture", window, unsigned(geometry->depth));
        } else {
            log.debug("cannot name the pixmap of window %u (not viewable, or gone)", window);
        }
        // The ids are compared because the entry may belong to a later naming. If a resize dropped
        // this one and a new one began, its failure must not remove its successor.
        if (const auto found = self->named_.find(window);
            found != self->named_.end() && found->second.pixmap == pixmap) {
            self->named_.erase(found);
        }
        co_return nullptr;
    }
    auto named = std::make_shared<NamedPixmap>();
    named->connection = self->session_->sharedConnection();
    named->pixmap = pixmap;
    named->width = geometry->width;
    named->height = geometry->height;
    named->picture = xcb_generate_id(c);
    xcb_render_create_picture(c, named->picture, pixmap, format, 0, nullptr);
    static constexpr char bilinear[] = "bilinear";
    // The filter's name is sent with its length, and the - 1 leaves out the terminating NUL.
    xcb_render_set_picture_filter(c, named->picture, sizeof bilinear - 1, bilinear, 0, nullptr);
    // Bilinear sampling at the border reaches outside the pixmap, where a picture without repeat
    // is transparent. Padding repeats the edge pixels instead and keeps the rim from fading.
    if (self->padsEdges_) {
        const std::uint32_t repeat = XCB_RENDER_REPEAT_PAD;
        xcb_render_change_picture(c, named->picture, XCB_RENDER_CP_REPEAT, &repeat);
    }
    co_return named;
}

Task<ImageReference> X11ScreenCapture::scaledImage(std::shared_ptr<X11ScreenCapture> self,
                                                   NamedPixmapReference source, int pixelWidth,
                                                   int pixelHeight) {
    X11Connection& connection = self->session_->connection();
    xcb_connection_t* c = connection.connection();
    // A bilinear filter shrinking more than twice skips pixels, and text loses its strokes: a window
    // at least twice the size is read at twice the size and each 2 x 2 block averaged here.
    const int factor = source->width >= 2 * pixelWidth && source->height >= 2 * pixelHeight ? 2 : 1;
    const int readWidth = pixelWidth * factor, readHeight = pixelHeight * factor;
    const auto width = static_cast<std::uint16_t>(readWidth);
    const auto height = static_cast<std::uint16_t>(readHeight);
    const xcb_pixmap_t target = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, target, connection.root(), width, height);
    const xcb_render_picture_t targetPicture = xcb_generate_id(c);
    xcb_render_create_picture(c, targetPicture, target, self->argb32Format_, 0, nullptr);
    // Maps each target pixel to the source area it stands for.
    const xcb_render_transform_t scale{fixed(double(source->width) / readWidth),
                                       0,
                                       0,
                                       0,
                                       fixed(double(source->height) / readHeight),
                                       0,
                                       0,
                                       0,
                                       fixed(1.0)};
    xcb_render_set_picture_transform(c, source->picture, scale);
    xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, source->picture, XCB_NONE, targetPicture, 0, 0, 0, 0, 0,
                         0, width, height);
    xcb_render_free_picture(c, targetPicture);
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, target, 0, 0, width, height, ~0u);
    xcb_free_pixmap(c, target);
    source.reset();
    const X11Connection::Reply reply = co_await connection.replyAsync(cookie.sequence);
    const auto image = X11Connection::replyAs<xcb_get_image_reply_t>(reply);
    if (!image) {
        co_return nullptr;
    }
    ImageReference read = self->imageFrom(*image, readWidth, readHeight);
    if (!read || factor == 1) {
        co_return read;
    }
    co_return resampledImage(*read, pixelWidth, pixelHeight, Size{double(pixelWidth), double(pixelHeight)});
}

// Converts the server's rows to tightly packed RGBA with straight alpha. The result is null if the
// layout is unexpected or the data too short.
ImageReference X11ScreenCapture::imageFrom(const xcb_get_image_reply_t& reply, int pixelWidth,
                                           int pixelHeight) const {
    const xcb_setup_t* setup = xcb_get_setup(session_->connection().connection());
    int bitsPerPixel = 0, scanlinePad = 0;
    // The reply states its depth alone; the bits per pixel and row padding for that depth come
    // from the connection's setup.
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format)) {
        if (format.data->depth == reply.depth) {
            bitsPerPixel = format.data->bits_per_pixel;
            scanlinePad = format.data->scanline_pad;
        }
    }
    // The loop below reads four bytes a pixel, and a pad of 0 would make the stride calculation
    // divide by zero.
    if (bitsPerPixel != 32 || scanlinePad % 8 != 0 || scanlinePad == 0) {
        log.debug("unexpected image format: depth %u, %d bits a pixel", unsigned(reply.depth), bitsPerPixel);
        return nullptr;
    }
    const std::size_t padBytes = std::size_t(scanlinePad) / 8;
    // Rounds the row up to a multiple of the pad. For 3 pixels and a pad of 32 bits that is (12 +
    // 3) / 4 * 4 = 12 bytes.
    const std::size_t stride = (std::size_t(pixelWidth) * 4 + padBytes - 1) / padBytes * padBytes;
    const auto* data = xcb_get_image_data(&reply);
    // A negative length counts as 0. This check is what keeps the loop within the reply's data.
    if (std::size_t(std::max(xcb_get_image_data_length(&reply), 0)) < stride * std::size_t(pixelHeight)) {
        return nullptr;
    }
    const bool mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    auto image = std::make_shared<Image>();
    image->name = "x11-window";
    image->size = Size{double(pixelWidth), double(pixelHeight)};
    image->pixelWidth = pixelWidth;
    image->pixelHeight = pixelHeight;
    image->rgbaPixels.resize(std::size_t(pixelWidth) * std::size_t(pixelHeight) * 4);
    std::uint8_t* out = image->rgbaPixels.data();
    for (int y = 0; y < pixelHeight; ++y) {
        const std::uint8_t* row = data + stride * std::size_t(y);
        for (int x = 0; x < pixelWidth; ++x, out += 4) {
            const std::uint8_t* in = row + std::size_t(x) * 4;
            // Assembled byte by byte in the server's order, so the value does not depend on the
            // byte order of this machine.
            const std::uint32_t pixel = mostSignificantFirst
                                            ? (std::uint32_t(in[0]) << 24 | std::uint32_t(in[1]) << 16 |
                                               std::uint32_t(in[2]) << 8 | in[3])
                                            : (std::uint32_t(in[3]) << 24 | std::uint32_t(in[2]) << 16 |
                                               std::uint32_t(in[1]) << 8 | in[0]);
            const std::uint32_t alpha = pixel >> 24;
            const std::uint32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
            // Fully transparent pixels become zeros and so bypass the division by alpha. The
            // opaque branch is a shortcut: at alpha 255, unpremultiplied would return each channel
            // unchanged.
            if (alpha == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else if (alpha == 255) {
                out[0] = std::uint8_t(red);
                out[1] = std::uint8_t(green);
                out[2] = std::uint8_t(blue);
                out[3] = 255;
            } else {
                out[0] = unpremultiplied(red, alpha);
                out[1] = unpremultiplied(green, alpha);
                out[2] = unpremultiplied(blue, alpha);
                out[3] = std::uint8_t(alpha);
            }
        }
    }
    return image;
}

} // namespace wendlo
