/*
 * Stores an image with a long run of equal rows in less memory and draws it as if it were whole.
 * The constructor finds the run around the middle row and keeps the rows above it, a short strip
 * of it and the rows below. draw takes coordinates of the whole image and translates them to the
 * kept rows.
 */
#include "overlay/views/RowRepeatedImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wendlo {

// Starts out keeping the whole image; the early returns below leave it so, with a repeated count
// of 0, which draw takes as its sign to copy directly.
RowRepeatedImage::RowRepeatedImage(const QImage& image) : size_(image.size()), kept_(image) {
    const int height = image.height();
    if (height < 3) {
        return;
    }
    // Counts only the bytes of pixels, so padding at the end of a scan line cannot make equal rows
    // look different.
    const std::size_t rowBytes = std::size_t(image.width()) * std::size_t(image.depth() / 8);
    const int middle = height / 2;
    const auto sameAsMiddle = [&](int y) {
        return std::memcmp(image.constScanLine(y), image.constScanLine(middle), rowBytes) == 0;
    };
    int first = middle, last = middle;
    while (first > 0 && sameAsMiddle(first - 1)) {
        --first;
    }
    while (last + 1 < height && sameAsMiddle(last + 1)) {
        ++last;
    }
    const int repeated = last - first + 1;
    // Worth it only when most rows repeat.
    if (repeated * 2 <= height) {
        return;
    }
    const int strip = std::min(repeated, stripRowCount);
    QImage kept(image.width(), height - repeated + strip, image.format());
    kept.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < kept.height(); ++y) {
        // With 100 rows of which 10 to 89 are equal, 80 rows shrink to a strip of 32 and 52 are
        // kept. Kept rows 10 to 41 copy row 10, and kept row 42 copies row 42 + 80 - 32 = 90.
        const int source = y < first + strip ? std::min(y, first) : y + repeated - strip;
        std::memcpy(kept.scanLine(y), image.constScanLine(source), rowBytes);
    }
    kept_ = std::move(kept);
    topRowCount_ = first;
    repeatedRowCount_ = repeated;
    stripRows_ = strip;
}

void RowRepeatedImage::draw(QPainter& painter, const QRectF& target, const QRectF& source) const {
    if (isNull() || source.isEmpty()) {
        return;
    }
    if (repeatedRowCount_ == 0) {
        painter.drawImage(target, kept_, source);
        return;
    }
    // Rows of the whole image to rows of the target, then three bands: the top rows, the repeated
    // rows and the bottom rows, each copied from where it is kept, the repeated ones a strip at a time.
    const double scale = target.height() / source.height();
    const auto drawRows = [&](double from, double to, double keptFrom) {
        painter.drawImage(
            QRectF(target.x(), target.y() + (from - source.y()) * scale, target.width(), (to - from) * scale),
            kept_, QRectF(source.x(), keptFrom, source.width(), to - from));
    };
    const double repeatedTop = topRowCount_, repeatedBottom = topRowCount_ + repeatedRowCount_;
    const double top = source.top(), bottom = source.bottom();
    if (top < repeatedTop) {
        drawRows(top, std::min(bottom, repeatedTop), top);
    }
    for (double y = std::max(top, repeatedTop), end = std::min(bottom, repeatedBottom); y < end;) {
        // Keeps the fraction of the row, so sampling stays in step with the whole image. With the
        // run starting at 10, y = 12.5 gives offset 0.5 and a first piece of up to 31.5 rows; the
        // next starts at 44 with offset 0.
        const double offset = y - repeatedTop - std::floor(y - repeatedTop);
        const double rows = std::min(end - y, stripRows_ - offset);
        drawRows(y, y + rows, repeatedTop + offset);
        y += rows;
    }
    if (bottom > repeatedBottom) {
        const double from = std::max(top, repeatedBottom);
        // Moves up by the rows left out: with 80 repeated and 32 kept, row 95 is found at 47.
        drawRows(from, bottom, from - repeatedRowCount_ + stripRows_);
    }
}

std::size_t RowRepeatedImage::keptByteCount() const {
    return std::size_t(kept_.sizeInBytes());
}

} // namespace wendlo
