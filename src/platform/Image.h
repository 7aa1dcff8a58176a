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
    int pixelWidth = 0;                   // of `rgbaPixels`; 0 for a symbol
    int pixelHeight = 0;
    // An icon file (PNG, SVG, XPM) read at the size it is drawn at, only once it is drawn; its
    // `rgbaPixels` are empty. Empty for bitmaps and symbols.
    std::string filePath = {};
};

using ImageReference = std::shared_ptr<const Image>;

// The bitmap reduced (or enlarged) to `pixelWidth` x `pixelHeight` by averaging the source pixels
// each target pixel covers, shown at `pointSize`. A symbol, or a target of less than one pixel,
// gives null.
ImageReference resampledImage(const Image& source, int pixelWidth, int pixelHeight, Size pointSize);

} // namespace wendlo
