// Comparing DOSBox screenshots with frames of the simulated PC. DOSBox
// renders VGA text modes at 16 bits a pixel and keeps only RGB565 (red and
// blue 5 bits, green 6) in its screenshots, so both pictures are reduced to
// RGB565 first and then compared scan line by scan line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/dos/png_image.h"

namespace dostest {

struct Rgb565Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;

    bool operator==(const Rgb565Frame&) const = default;
};

Rgb565Frame ToRgb565(const RgbImage& image);

struct LineDifference {
    bool sameSize = true;
    int differingLines = 0;
    int firstLine = -1;  // -1: none
    int lastLine = -1;
    int firstColumn = -1;  // of the first differing pixel on firstLine
    std::uint16_t expected = 0;  // that pixel, RGB565
    std::uint16_t actual = 0;

    bool Equal() const { return sameSize && differingLines == 0; }
    std::string Describe() const;
};

LineDifference CompareLines(const Rgb565Frame& expected, const Rgb565Frame& actual);

// True when some pixel is clearly coloured rather than grey: only the raster
// bars put colour on the screen during the intro.
bool HasColour(const RgbImage& image);
bool HasColour(const Rgb565Frame& frame);

// True when some pixel is pure white.
bool HasWhite(const RgbImage& image);

}  // namespace dostest
