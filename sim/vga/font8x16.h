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

// The VGA draws a glyph nine dots wide: characters C0h-DFh (line graphics)
// repeat their 8th column in the 9th, the others leave it blank.
constexpr bool RepeatsEighthColumn(std::uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

}  // namespace sim
