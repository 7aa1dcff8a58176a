/*
 * Scales an RGBA bitmap to a new pixel size by box averaging. The work is split by axis: one table
 * of source ranges is computed for the rows and one for the columns, then rows are summed into a
 * buffer and that buffer is averaged across columns. The source is only read; the result is a new
 * image, or null when the input cannot be scaled.
 */
#include "platform/Image.h"

#include <algorithm>

namespace wendlo {

namespace {

// The source pixels [first, end) that target pixel `index` of `targetLength` covers: at least one.
struct Span {
    int first;
    int end;
};

// Neighbouring spans share a boundary when reducing: 5 source pixels onto 2 targets give [0, 2)
// and [2, 5). When enlarging, the rounded range can be empty, so `end` is raised to first + 1 and
// source pixels repeat: 2 onto 3 gives [0, 1), [0, 1), [1, 2). The product is taken in long long
// so that it cannot overflow int.
std::vector<Span> spans(int sourceLength, int targetLength) {
    std::vector<Span> result(static_cast<std::size_t>(targetLength));
    for (int index = 0; index < targetLength; ++index) {
        const int first = static_cast<int>(static_cast<long long>(index) * sourceLength / targetLength);
        const int end = static_cast<int>(static_cast<long long>(index + 1) * sourceLength / targetLength);
        result[static_cast<std::size_t>(index)] = {std::min(first, sourceLength - 1),
                                                   std::max(end, first + 1)};
    }
    return result;
}

} // namespace

ImageReference resampledImage(const Image& source, int pixelWidth, int pixelHeight, Size pointSize) {
    // Rejecting sizes below 1 keeps the divisions in `spans` valid, and the length check keeps the
    // loops below inside the source's pixels.
    if (pixelWidth < 1 || pixelHeight < 1 || source.pixelWidth < 1 || source.pixelHeight < 1 ||
        source.rgbaPixels.size() < static_cast<std::size_t>(source.pixelWidth) * source.pixelHeight * 4) {
        return nullptr;
    }
    auto image = std::make_shared<Image>();
    image->name = source.name;
    image->size = pointSize;
    image->pixelWidth = pixelWidth;
    image->pixelHeight = pixelHeight;
    image->rgbaPixels.resize(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    const std::vector<Span> rows = spans(source.pixelHeight, pixelHeight);
    const std::vector<Span> columns = spans(source.pixelWidth, pixelWidth);
    const std::size_t sourceRowValues = static_cast<std::size_t>(source.pixelWidth) * 4;
    // Each target row first sums the source rows it covers, channel by channel, then each target
    // pixel averages the columns it covers of that sum: every source pixel is read once.
    std::vector<std::uint32_t> rowSums(sourceRowValues);
    std::uint8_t* target = image->rgbaPixels.data();
    for (const Span& row : rows) {
        // The buffer is reused, so the previous target row's sums must go first.
        std::fill(rowSums.begin(), rowSums.end(), 0);
        for (int sourceRow = row.first; sourceRow < row.end; ++sourceRow) {
            const std::uint8_t* values = source.rgbaPixels.data() + sourceRow * sourceRowValues;
            for (std::size_t value = 0; value < sourceRowValues; ++value) {
                rowSums[value] += values[value];
            }
        }
        for (const Span& column : columns) {
            // At least 1, since no span is empty, so the division below is defined.
            const auto count =
                static_cast<std::uint32_t>((row.end - row.first) * (column.end - column.first));
            for (int channel = 0; channel < 4; ++channel) {
                // Adding half of `count` before dividing rounds to nearest: a sum of 7 over 4
                // pixels gives (7 + 2) / 4 = 2, not 1.
                std::uint32_t sum = 0;
                for (int sourceColumn = column.first; sourceColumn < column.end; ++sourceColumn) {
                    sum += rowSums[static_cast<std::size_t>(sourceColumn) * 4 + channel];
                }
                *target++ = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return image;
}

} // namespace wendlo
