/*
 * Turns images into bitmaps at the pixel size they are painted at and keeps them for later frames.
 * prepareThumbnails has to run before thumbnail can hand out the previews of a new listing, while
 * icons and symbols are made by the draw calls themselves on a miss. Sources are compared by
 * address, not by content: thumbnails hold theirs weakly, icons hold theirs until pruned. An icon
 * without pixels or with an unreadable file ends in drawSymbol, which falls back to a coloured
 * square with an initial.
 */
#include "overlay/views/OverlayImageCache.h"

#include "overlay/ApplicationIcon.h"
#include "overlay/SwitcherOverlayGeometry.h"
#include "overlay/views/OverlaySymbols.h"

#include <QImageReader>
#include <QPainterPath>
#include <cmath>
#include <cstring>

namespace wendlo {

namespace {

// An icon known only by name (as on the simulated desktop): a rounded square in a colour of its own,
// with the name's initial, the same in every run.
void drawNamedIcon(QPainter& painter, const std::string& name, const QRectF& target) {
    // FNV-1a, written out because std::hash may differ between libraries or runs and would change
    // the colours. Unsigned overflow wraps, as the hash expects.
    std::uint32_t hash = 2166136261u;
    for (const char character : name) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 16777619u;
    }
    const QColor base = QColor::fromHsv(int(hash % 360), 150, 215);
    // A target 40 wide gets a radius of 9 and an inset of 2.4 on each side, leaving a square of
    // 35.2 and an initial 19 pixels high.
    const double radius = target.width() * 0.225;
    const QRectF square = target.adjusted(target.width() * 0.06, target.height() * 0.06,
                                          -target.width() * 0.06, -target.height() * 0.06);
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, base.lighter(125));
    gradient.setColorAt(1, base.darker(125));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, gradient);
    if (!name.empty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(1, int(square.height() * 0.55)));
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 235));
        painter.drawText(square, Qt::AlignCenter, QString(QChar(name.front())).toUpper());
    }
    painter.restore();
}

// The card shows its preview with rounded corners: cut once here, so that painting a card copies the
// preview instead of clipping it to a path.
void roundCorners(QImage& image, double radius) {
    if (image.isNull()) {
        return;
    }
    // The composition below writes transparency, so the image needs an alpha channel whatever
    // format it came in.
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The scope ends this painter before the mask is read.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, image.width(), image.height()), radius, radius);
        maskPainter.fillPath(shape, Qt::black);
    }
    QPainter painter(&image);
    // DestinationIn multiplies the image by the mask's alpha: the inside stays, the corners vanish
    // and the smoothed edge fades. Image and mask are both measured in raw pixels here, so the
    // caller sets the device pixel ratio afterwards; set earlier, it would scale the mask as it is
    // drawn.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
}

} // namespace

QImage OverlayImageCache::qtImage(const Image& image) {
    const std::size_t pixels = image.rgbaPixels.size() / 4;
    if (pixels == 0 || image.size.width <= 0 || image.size.height <= 0) {
        return {};
    }
    // The pixel size is the point size times the backing scale, which the record does not carry.
    const double scale = std::sqrt(double(pixels) / (image.size.width * image.size.height));
    // A 100 by 50 point image with 20000 pixels has a scale of sqrt(20000 / 5000) = 2, so it is
    // 200 pixels wide and 100 high.
    const int width = std::max(1, int(std::lround(image.size.width * scale)));
    // Rounded down from the pixels there are, so width times height cannot exceed the buffer and
    // the row copies stay inside it. Fewer pixels than one row give 0 and a null image.
    const int height = int(pixels / std::size_t(width));
    if (height <= 0) {
        return {};
    }
    QImage converted(width, height, QImage::Format_RGBA8888);
    for (int row = 0; row < height; ++row) {
        std::memcpy(converted.scanLine(row),
                    image.rgbaPixels.data() + std::size_t(row) * std::size_t(width) * 4,
                    std::size_t(width) * 4);
    }
    return converted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Compares the new listing with the last one to report what to redraw, then scales what is
// missing. With windows 1 and 2 listed before, and now 2 with another image and 3, it reports 1, 2
// and 3. A window that left counts, as its preview is no longer shown.
OverlayImageCache::ThumbnailChanges
OverlayImageCache::prepareThumbnails(const ThumbnailsByWindowIdentifier& thumbnails, QSizeF area,
                                     double devicePixelRatio) {
    ThumbnailChanges changes;
    // A bitmap fits one area and ratio, so a change of either makes all of them useless.
    if (area != thumbnailArea_ || devicePixelRatio != thumbnailPixelRatio_) {
        thumbnails_.clear();
        thumbnailArea_ = area;
        thumbnailPixelRatio_ = devicePixelRatio;
        changes.everyWindow = true;
    }
    for (const auto& [identifier, image] : listed_) {
        const auto now = thumbnails.find(identifier);
        if (now == thumbnails.end() || now->second != image) {
            changes.windows.push_back(identifier);
        }
    }
    for (const auto& [identifier, image] : thumbnails) {
        if (!listed_.contains(identifier)) {
            changes.windows.push_back(identifier);
        }
    }
    // Replaced after the comparison, which needs the old listing, and before the pruning: letting
    // go of the old images here is what lets their scaled copies expire. The images now listed are
    // held by it and survive.
    listed_ = thumbnails;
    std::erase_if(thumbnails_, [](const auto& entry) { return entry.second.source.expired(); });
    for (const auto& [identifier, image] : thumbnails) {
        const auto prepared = thumbnails_.find(identifier);
        if (!image || (prepared != thumbnails_.end() && prepared->second.source.lock() == image)) {
            continue;
        }
        const Rect fitted = aspectFitRect(image->size, Rect::make(0, 0, area.width(), area.height()));
        // A fit of 160 by 90 points at ratio 2 becomes 320 by 180 pixels.
        QImage scaled = qtImage(*image).scaled(int(std::lround(fitted.width() * devicePixelRatio)),
                                               int(std::lround(fitted.height() * devicePixelRatio)),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        roundCorners(scaled, OverlayLayoutConstants::thumbnailCornerRadius * devicePixelRatio);
        scaled.setDevicePixelRatio(devicePixelRatio);
        // An image that could not be converted is stored as a null bitmap, so it is not tried
        // again while its source stays the same; thumbnail answers null for it.
        thumbnails_[identifier] = {image, std::move(scaled)};
    }
    return changes;
}

// Symbols are outlines of curves; flattening and filling them at every frame cost more than all the
// text of the cards, so each is drawn once and then copied.
void OverlayImageCache::drawSymbol(QPainter& painter, const std::string& name, const QRectF& target,
                                   const QColor& colour) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The size is in whole pixels, so widths of 16 and 16.2 at ratio 2 both give 32 and share a
    // bitmap.
    const SymbolKey key{name, int(std::lround(target.width() * ratio)),
                        int(std::lround(target.height() * ratio)), colour.rgba()};
    if (key.width <= 0 || key.height <= 0) {
        return;
    }
    auto found = symbols_.find(key);
    if (found == symbols_.end()) {
        QImage image(key.width, key.height, QImage::Format_ARGB32_Premultiplied);
        // Set before painting begins, so that the symbol is drawn in points and fills the bitmap
        // at any ratio.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(0, 0, target.width(), target.height());
        if (!drawOverlaySymbol(imagePainter, name, bounds, colour)) {
            drawNamedIcon(imagePainter, name, bounds);
        }
        // The painter must let go of the image before it is moved into the map.
        imagePainter.end();
        found = symbols_.emplace(key, std::move(image)).first;
    }
    // On whole pixels, so the copy stays as sharp as the drawing.
    const QPointF origin(std::round(target.x() * ratio) / ratio, std::round(target.y() * ratio) / ratio);
    painter.drawImage(origin, found->second);
}

// Being prepared is not enough, since bitmaps of unlisted windows are kept too: the window must be
// listed, with the very image the bitmap was made from. The pointer is good until the next
// prepareThumbnails, which may erase or replace the entry.
const QImage* OverlayImageCache::thumbnail(WindowIdentifier windowIdentifier) const {
    const auto listed = listed_.find(windowIdentifier);
    const auto found = thumbnails_.find(windowIdentifier);
    if (listed == listed_.end() || found == thumbnails_.end() || found->second.scaled.isNull() ||
        found->second.source.lock() != listed->second) {
        return nullptr;
    }
    return &found->second.scaled;
}

ImageReference OverlayImageCache::applicationIcon(const SwitchableWindow& window, int pixelSide) const {
    return workspace_ ? wendlo::applicationIcon(window, *workspace_, pixelSide) : symbolImage("macwindow");
}

QImage OverlayImageCache::iconFileImage(const std::string& path, QSize pixelSize) {
    QImageReader reader(QString::fromStdString(path));
    const QSize natural = reader.size();
    QSize target = pixelSize;
    // A file that does not tell its size is read for the whole box. A natural size of 256 by 128
    // in a box of 48 by 48 gives a target of 48 by 24.
    if (natural.isValid() && !natural.isEmpty()) {
        target = natural.scaled(pixelSize, Qt::KeepAspectRatio);
    }
    // Drawings (SVG) are rendered at the size itself; bitmaps are read whole and then scaled.
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (image.size() != target) {
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void OverlayImageCache::drawImage(QPainter& painter, const ImageReference& image, const QRectF& target,
                                  const QColor& symbolColour) {
    if (!image) {
        return;
    }
    if (image->rgbaPixels.empty() && image->filePath.empty()) {
        drawSymbol(painter, image->name, target, symbolColour);
        return;
    }
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = int(std::lround(std::max(target.width(), target.height()) * ratio));
    const QSize pixels(int(std::lround(target.width() * ratio)), int(std::lround(target.height() * ratio)));
    // The limit moves to twice what survives, so that a large set in use is not searched at every
    // draw: 40 survivors put it at 80, 10 leave it at 64.
    if (icons_.size() >= iconPruneSize_) {
        // Icons nobody else holds any more (of windows that are gone, or whose icon changed).
        std::erase_if(icons_, [](const auto& icon) { return icon.second.first.use_count() == 1; });
        iconPruneSize_ = std::max<std::size_t>(64, 2 * icons_.size());
    }
    // Makes an empty entry on the first draw. Were the image not held, a later one at the same
    // address would be drawn with this bitmap.
    auto& entry = icons_[{image.get(), side}];
    if (!entry.first) {
        entry.first = image; // keeps the key's address alive
        if (!image->filePath.empty()) {
            entry.second = iconFileImage(image->filePath, pixels);
            // The null bitmap stays in the entry, so the failure is logged once and later draws go
            // straight to the symbol below.
            if (entry.second.isNull()) {
                log_.error("icon file %{public}s could not be read", image->filePath);
            }
        } else {
            entry.second = qtImage(*image).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        entry.second.setDevicePixelRatio(ratio);
    }
    if (entry.second.isNull()) {
        drawSymbol(painter, "macwindow", target, symbolColour);
        return;
    }
    // A file's icon keeps its aspect ratio, centred.
    const QSizeF drawn = entry.second.deviceIndependentSize();
    // An icon of 48 by 24 in a target of 48 by 48 is moved down by 12.
    painter.drawImage(QPointF(target.x() + (target.width() - drawn.width()) / 2,
                              target.y() + (target.height() - drawn.height()) / 2),
                      entry.second);
}

} // namespace wendlo
