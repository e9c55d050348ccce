// The 8 x 16 glyphs of code page 437, 16 bytes a character, top row first,
// most significant bit leftmost. Generated at build time from the system's
// console font.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int kGlyphs = 256;
inline constexpr int kGlyphRows = 16;

extern const std::array<std::uint8_t, kGlyphs * kGlyphRows> kFont8x16;

}  // namespace sim
