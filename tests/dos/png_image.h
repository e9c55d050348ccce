// PNG files as 8-bit RGB pictures: DOSBox's screenshots and the simulated
// PC's recorded frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace dostest {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel

    const std::uint8_t* Pixel(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

// Throws std::runtime_error when the file is missing or not a readable PNG.
RgbImage ReadPng(const std::filesystem::path& path);

}  // namespace dostest
