// A rendered display frame: 720 x 400 RGB, 8 bits per component.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

struct Frame {
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 400;

    std::uint64_t number = 0;         // frames completed before this one
    std::vector<Rgb> pixels = std::vector<Rgb>(kWidth * kHeight);
    // Counts of the times each line was drawn: a line whose count is as a
    // viewer last saw it has the same pixels (most do from frame to frame).
    std::array<std::uint32_t, kHeight> lineDraws{};

    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
    Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
};

}  // namespace sim
