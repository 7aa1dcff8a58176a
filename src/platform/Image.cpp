#include "platform/Image.h"

#include <algorithm>

namespace wendlo {

ImageReference resampledImage(const Image& source, int pixelWidth, int pixelHeight, Size pointSize) {
    const auto sourcePixels = static_cast<std::size_t>(source.pixelWidth) *
                              static_cast<std::size_t>(std::max(source.pixelHeight, 0)) * 4;
    if (pixelWidth < 1 || pixelHeight < 1 || source.pixelWidth < 1 || source.pixelHeight < 1 ||
        source.rgbaPixels.size() < sourcePixels) {
        return nullptr;
    }
    auto image = std::make_shared<Image>();
    image->name = source.name;
    image->size = pointSize;
    image->pixelWidth = pixelWidth;
    image->pixelHeight = pixelHeight;
    image->rgbaPixels.resize(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    for (int y = 0; y < pixelHeight; ++y) {
        // Each target pixel averages the block of source pixels it covers, at least one.
        const int top = static_cast<int>(static_cast<long long>(y) * source.pixelHeight / pixelHeight);
        const int bottom = std::max(
            top + 1, static_cast<int>(static_cast<long long>(y + 1) * source.pixelHeight / pixelHeight));
        for (int x = 0; x < pixelWidth; ++x) {
            const int left = static_cast<int>(static_cast<long long>(x) * source.pixelWidth / pixelWidth);
            const int right = std::max(
                left + 1, static_cast<int>(static_cast<long long>(x + 1) * source.pixelWidth / pixelWidth));
            unsigned sums[4] = {0, 0, 0, 0};
            for (int row = top; row < bottom; ++row) {
                const std::uint8_t* pixel =
                    source.rgbaPixels.data() + (static_cast<std::size_t>(row) * source.pixelWidth + left) * 4;
                for (int column = left; column < right; ++column, pixel += 4) {
                    for (int channel = 0; channel < 4; ++channel) {
                        sums[channel] += pixel[channel];
                    }
                }
            }
            const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
            std::uint8_t* target =
                image->rgbaPixels.data() + (static_cast<std::size_t>(y) * pixelWidth + x) * 4;
            for (int channel = 0; channel < 4; ++channel) {
                target[channel] = static_cast<std::uint8_t>((sums[channel] + count / 2) / count);
            }
        }
    }
    return image;
}

} // namespace wendlo
