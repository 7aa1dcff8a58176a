#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// A bitmap or a named symbol, the stand-in for the platform's image objects. Images are immutable and
// shared; an absent image is a null pointer.
struct Image {
    std::string name;                     // symbol or file the image came from, for diagnostics
    Size size;                            // in points
    std::vector<std::uint8_t> rgbaPixels; // row-major, 4 bytes a pixel; empty for a symbol
};

using ImageReference = std::shared_ptr<const Image>;

} // namespace wendlo
