#include "overlay/views/RowRepeatedImage.h"

#include <algorithm>
#include <cstring>

namespace wendlo {

RowRepeatedImage::RowRepeatedImage(const QImage& image) : size_(image.size()), kept_(image) {
    const int height = image.height();
    if (height < 3) {
        return;
    }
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
    QImage kept(image.width(), height - repeated + 1, image.format());
    kept.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < kept.height(); ++y) {
        const int source = y <= first ? y : y + repeated - 1;
        std::memcpy(kept.scanLine(y), image.constScanLine(source), rowBytes);
    }
    kept_ = std::move(kept);
    topRowCount_ = first;
    repeatedRowCount_ = repeated;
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
    // row and the bottom rows, each drawn from where it is kept.
    const double scale = target.height() / source.height();
    const auto targetY = [&](double y) { return target.y() + (y - source.y()) * scale; };
    const double repeatedTop = topRowCount_, repeatedBottom = topRowCount_ + repeatedRowCount_;
    const double top = source.top(), bottom = source.bottom();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (top < repeatedTop) {
        const double end = std::min(bottom, repeatedTop);
        painter.drawImage(QRectF(target.x(), targetY(top), target.width(), targetY(end) - targetY(top)),
                          kept_, QRectF(source.x(), top, source.width(), end - top));
    }
    if (bottom > repeatedTop && top < repeatedBottom) {
        const double begin = std::max(top, repeatedTop), end = std::min(bottom, repeatedBottom);
        painter.drawImage(QRectF(target.x(), targetY(begin), target.width(), targetY(end) - targetY(begin)),
                          kept_, QRectF(source.x(), repeatedTop, source.width(), 1));
    }
    if (bottom > repeatedBottom) {
        const double begin = std::max(top, repeatedBottom);
        painter.drawImage(
            QRectF(target.x(), targetY(begin), target.width(), targetY(bottom) - targetY(begin)), kept_,
            QRectF(source.x(), begin - repeatedRowCount_ + 1, source.width(), bottom - begin));
    }
    painter.restore();
}

std::size_t RowRepeatedImage::keptByteCount() const {
    return std::size_t(kept_.sizeInBytes());
}

} // namespace wendlo
