/*
 * Serves the icons windows carry themselves and caches the pictures by window and size. A request
 * that misses the cache reads the property, splits its flat list of 32-bit items into images,
 * picks one, scales it and stores the outcome, null included. A property change or the client's
 * removal erases the window's whole entry, so the next request reads afresh. The same read fills
 * in the largest side.
 */
#include "platform/x11/X11WindowIcons.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace wendlo {

namespace {

// Larger images are not icons; a value claiming one is taken as malformed from there on.
constexpr std::uint32_t largestSide = 4096;

struct IconImage {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t offset; // of the first pixel in the value
};

// Walks the value as width, height, then width * height pixels, repeated. A bad header ends the
// walk but keeps the images before it.
std::vector<IconImage> imagesOf(const std::vector<std::uint32_t>& value) {
    std::vector<IconImage> images;
    std::size_t index = 0;
    while (index + 2 <= value.size()) {
        const std::uint32_t width = value[index];
        const std::uint32_t height = value[index + 1];
        // The loop condition keeps the subtraction from wrapping below zero. With 258 items
        // starting 16, 16, the 256 pixels just fit the 256 items left; with 257 the image is
        // dropped.
        if (width == 0 || height == 0 || width > largestSide || height > largestSide ||
            std::size_t(width) * height > value.size() - index - 2) {
            break;
        }
        images.push_back({width, height, index + 2});
        index += 2 + std::size_t(width) * height;
    }
    return images;
}

} // namespace

X11WindowIcons::X11WindowIcons(std::shared_ptr<X11Session> session) : session_(std::move(session)) {
    iconAtom_ = session_->connection().atom("_NET_WM_ICON");
    events_ = session_->connection().observeEvents([this](const xcb_generic_event_t& event) {
        // The top bit marks an event sent with SendEvent; masking it makes such a notify count
        // too.
        if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.atom == iconAtom_) {
                forget(notify.window);
            }
        }
    });
    changes_ = session_->observeChanges([this](const X11SessionChange& change) {
        if (change.kind == X11SessionChange::Kind::clientRemoved) {
            forget(change.window);
        }
    });
}

void X11WindowIcons::forget(xcb_window_t window) {
    icons_.erase(window);
}

int X11WindowIcons::largestSide(xcb_window_t window) const {
    const auto found = icons_.find(window);
    return found == icons_.end() ? 0 : found->second.largestSide;
}

// One round trip the first time a window or a size is asked for; none after that.
ImageReference X11WindowIcons::icon(xcb_window_t window, int pixelSide) {
    // Tested before the map is touched, so a window that is no client gets no entry.
    if (pixelSide <= 0 || iconAtom_ == XCB_ATOM_NONE || !session_->client(window)) {
        return nullptr;
    }
    Icons& known = icons_[window];
    // A read that found no image holds for every size, so other sizes cost no further round trip.
    if (known.read && known.largestSide == 0) {
        return nullptr;
    }
    if (const auto found = known.bySide.find(pixelSide); found != known.bySide.end()) {
        return found->second;
    }
    ImageReference image;
    // The raw value is not kept, so each new size reads it again.
    if (const auto value = session_->connection().property(window, iconAtom_);
        value && value->type == XCB_ATOM_CARDINAL) {
        const std::vector<std::uint32_t> items = value->items32();
        for (const IconImage& held : imagesOf(items)) {
            known.largestSide = std::max(known.largestSide, int(std::max(held.width, held.height)));
        }
        image = imageNearest(items, pixelSide);
    }
    // Set even when the read gave nothing: the null answer stands until `forget` drops the entry.
    known.read = true;
    known.bySide.emplace(pixelSide, image);
    return image;
}

ImageReference X11WindowIcons::imageNearest(const std::vector<std::uint32_t>& value, int pixelSide) {
    const std::vector<IconImage> images = imagesOf(value);
    if (images.empty() || pixelSide <= 0) {
        return nullptr;
    }
    const auto side = [](const IconImage& image) { return std::max(image.width, image.height); };
    const IconImage* chosen = nullptr;
    for (const IconImage& candidate : images) {
        const bool large = side(candidate) >= std::uint32_t(pixelSide);
        if (!chosen) {
            chosen = &candidate;
            continue;
        }
        const bool chosenLarge = side(*chosen) >= std::uint32_t(pixelSide);
        // For 48 and sides 16, 32, 64, 128: 32 replaces 16, 64 replaces 32 as the first large
        // enough, and 128 does not replace 64. Strict comparisons keep the earlier of equals.
        if ((large && (!chosenLarge || side(candidate) < side(*chosen))) ||
            (!large && !chosenLarge && side(candidate) > side(*chosen))) {
            chosen = &candidate;
        }
    }
    // Each item holds one pixel as 0xAARRGGBB, not premultiplied: QImage's ARGB32 in native order.
    QImage source(int(chosen->width), int(chosen->height), QImage::Format_ARGB32);
    for (std::uint32_t row = 0; row < chosen->height; ++row) {
        std::memcpy(source.scanLine(int(row)),
                    value.data() + chosen->offset + std::size_t(row) * chosen->width,
                    std::size_t(chosen->width) * 4);
    }
    // A 64x32 image asked for at 48 becomes 48x24, so the result need not be square.
    const QImage scaled =
        source.size() == QSize(pixelSide, pixelSide)
            ? source
            : source.scaled(pixelSide, pixelSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // RGBA8888 fixes the byte order as R, G, B, A on any machine, which the byte copy below relies
    // on.
    const QImage rgba = scaled.convertToFormat(QImage::Format_RGBA8888);
    auto image = std::make_shared<Image>();
    image->name = "_NET_WM_ICON";
    image->pixelWidth = rgba.width();
    image->pixelHeight = rgba.height();
    image->size = {double(rgba.width()), double(rgba.height())};
    image->rgbaPixels.resize(std::size_t(rgba.width()) * std::size_t(rgba.height()) * 4);
    for (int row = 0; row < rgba.height(); ++row) {
        std::memcpy(image->rgbaPixels.data() + std::size_t(row) * std::size_t(rgba.width()) * 4,
                    rgba.constScanLine(row), std::size_t(rgba.width()) * 4);
    }
    return image;
}

} // namespace wendlo
