#include "overlay/views/RowRepeatedImage.h"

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

const uchar* RowRepeatedImage::row(int y) const {
    if (repeatedRowCount_ == 0 || y <= topRowCount_) {
        return kept_.constScanLine(y);
    }
    if (y < topRowCount_ + repeatedRowCount_) {
        return kept_.constScanLine(topRowCount_);
    }
    return kept_.constScanLine(y - repeatedRowCount_ + 1);
}

QImage RowRepeatedImage::copy(const QRect& rect) const {
    const QRect within = rect.intersected(QRect(QPoint(0, 0), size_));
    if (within.isEmpty()) {
        return {};
    }
    if (repeatedRowCount_ == 0) {
        return kept_.copy(within);
    }
    QImage part(within.size(), kept_.format());
    part.setDevicePixelRatio(kept_.devicePixelRatio());
    const std::size_t pixelBytes = std::size_t(kept_.depth() / 8);
    const std::size_t rowBytes = std::size_t(within.width()) * pixelBytes;
    for (int y = 0; y < within.height(); ++y) {
        std::memcpy(part.scanLine(y), row(within.y() + y) + std::size_t(within.x()) * pixelBytes, rowBytes);
    }
    return part;
}

std::size_t RowRepeatedImage::keptByteCount() const {
    return std::size_t(kept_.sizeInBytes());
}

} // namespace wendlo
