// The DAC contents a mode-3 set loads, and the colour mapping of text mode.
//
// Entries 0-63 hold the 64 EGA-compatible colours: bits 0-2 of the entry
// number are the primary blue, green and red (2/3 intensity, 2Ah), bits 3-5
// the secondary ones (1/3 intensity, 15h). Entries 64-255 are those of the
// default 256-colour palette: a 24-hue wheel at three intensities and three
// saturations (64-247 continuing the wheels that start at 32), then black.
//
// The attribute controller maps the 16 text colours to DAC entries:
// 0-5 -> 0-5, 6 -> 20 (brown: primary red, secondary green), 7 -> 7,
// 8-15 -> 56-63.
#pragma once

#include <array>
#include <cstdint>

#include "sim/types.h"

namespace sim {

inline constexpr int kTextColors = 16;

inline constexpr std::array<std::uint8_t, kTextColors> kTextColorEntry = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace detail {

constexpr DacColor EgaColor(int n) {
    const auto level = [n](int primaryBit, int secondaryBit) {
        return static_cast<std::uint8_t>(((n >> primaryBit) & 1) * 0x2A + ((n >> secondaryBit) & 1) * 0x15);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// One hue wheel of the default palette: 24 colours from blue through
// magenta, red, yellow, green and cyan back towards blue, with the five
// component levels l[0] (lowest) to l[4] (highest).
constexpr void HueWheel(std::array<DacColor, 256>& p, int first, std::array<std::uint8_t, 5> l) {
    for (int i = 0; i < 24; ++i) {
        DacColor c;
        if (i < 5) c = {l[i], l[0], l[4]};
        else if (i < 8) c = {l[4], l[0], l[8 - i]};
        else if (i < 13) c = {l[4], l[i - 8], l[0]};
        else if (i < 16) c = {l[16 - i], l[4], l[0]};
        else if (i < 21) c = {l[0], l[4], l[i - 16]};
        else c = {l[0], l[24 - i], l[4]};
        p[first + i] = c;
    }
}

constexpr std::array<DacColor, 256> MakeDefaultPalette() {
    std::array<DacColor, 256> p{};
    // Wheels 32-247 of the 256-colour palette; 32-63 are overwritten below.
    HueWheel(p, 32, {0x00, 0x10, 0x1F, 0x2F, 0x3F});
    HueWheel(p, 56, {0x1F, 0x27, 0x2F, 0x37, 0x3F});
    HueWheel(p, 80, {0x2D, 0x31, 0x36, 0x3A, 0x3F});
    HueWheel(p, 104, {0x00, 0x07, 0x0E, 0x15, 0x1C});
    HueWheel(p, 128, {0x0E, 0x11, 0x15, 0x18, 0x1C});
    HueWheel(p, 152, {0x14, 0x16, 0x18, 0x1A, 0x1C});
    HueWheel(p, 176, {0x00, 0x04, 0x08, 0x0C, 0x10});
    HueWheel(p, 200, {0x08, 0x0A, 0x0C, 0x0E, 0x10});
    HueWheel(p, 224, {0x0B, 0x0C, 0x0D, 0x0F, 0x10});
    for (int n = 0; n < 64; ++n) p[n] = EgaColor(n);
    return p;
}

}  // namespace detail

inline constexpr std::array<DacColor, 256> kDefaultPalette = detail::MakeDefaultPalette();

static_assert(kDefaultPalette[7] == DacColor{42, 42, 42});
static_assert(kDefaultPalette[20] == DacColor{42, 21, 0});
static_assert(kDefaultPalette[56] == DacColor{21, 21, 21});
static_assert(kDefaultPalette[63] == DacColor{63, 63, 63});
static_assert(kDefaultPalette[64] == DacColor{0x3F, 0x1F, 0x1F});
static_assert(kDefaultPalette[247] == DacColor{0x0B, 0x0C, 0x10});
static_assert(kDefaultPalette[248] == DacColor{});

}  // namespace sim
