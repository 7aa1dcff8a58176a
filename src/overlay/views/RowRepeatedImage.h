#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstddef>

namespace wendlo {

// An image whose rows between a few at the top and a few at the bottom are all the same, as the
// panel's rounded material is (only its corners and edges differ), kept as those rows and a strip of
// the repeated row: some hundred kilobytes for a panel whose whole image is 6 MB. An image whose
// rows do not repeat so is kept whole. `draw` gives the same pixels as the whole image would.
class RowRepeatedImage {
public:
    static constexpr int stripRowCount = 32;

    RowRepeatedImage() = default;
    explicit RowRepeatedImage(const QImage& image);

    bool isNull() const { return size_.isEmpty(); }
    QSize size() const { return size_; }
    // Draws the pixels of `source` (within the image) at `target`, as the whole image would be drawn:
    // the repeated rows are copied from a strip of `stripRowCount` of them, a strip at a time.
    void draw(QPainter& painter, const QRectF& target, const QRectF& source) const;
    // The bytes of pixels kept.
    std::size_t keptByteCount() const;

private:
    QSize size_;
    QImage kept_; // the whole image, or its top rows, the repeated row and its bottom rows
    int topRowCount_ = 0;
    int repeatedRowCount_ = 0; // 0: kept whole
    int stripRows_ = 0;
};

} // namespace wendlo
