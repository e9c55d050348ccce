// The DAC as DOS leaves it at power-on, and the colour mapping of text mode.
//
// Entries 0-63 hold the 64 EGA-compatible colours: bits 0-2 of the entry
// number are the primary blue, green and red (2/3 intensity, 2Ah), bits 3-5
// the secondary ones (1/3 intensity, 15h). The other 192 are black. A
// mode-3 set loads the 64 text colours and leaves the rest as they are, as
// DOSBox's video BIOS does.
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

// The entries a mode-3 set loads.
inline constexpr int kTextPaletteEntries = 64;

namespace detail {

constexpr DacColor EgaColor(int n) {
    const auto level = [n](int primaryBit, int secondaryBit) {
        return static_cast<std::uint8_t>(((n >> primaryBit) & 1) * 0x2A + ((n >> secondaryBit) & 1) * 0x15);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

constexpr std::array<DacColor, 256> MakeDefaultPalette() {
    std::array<DacColor, 256> p{};
    for (int n = 0; n < kTextPaletteEntries; ++n) p[n] = EgaColor(n);
    return p;
}

}  // namespace detail

inline constexpr std::array<DacColor, 256> kDefaultPalette = detail::MakeDefaultPalette();

static_assert(kDefaultPalette[7] == DacColor{42, 42, 42});
static_assert(kDefaultPalette[20] == DacColor{42, 21, 0});
static_assert(kDefaultPalette[56] == DacColor{21, 21, 21});
static_assert(kDefaultPalette[63] == DacColor{63, 63, 63});
static_assert(kDefaultPalette[64] == DacColor{});

}  // namespace sim
