// The data of a release, as INTRO.EXE carries it and the intro reads it: a
// block in the program's own segment, and the music module in a segment of
// its own.
//
//   In the program's segment
//     0     4000 bytes  the title picture: 80 x 25 text cells, row by row,
//                       each a code page 437 character then attribute 0
//     4000  1 byte      the credit line's length n, at most 79 (row 1 from
//                       column 2 to the last)
//     4001  n bytes     its characters, code page 437
//   In a segment of its own
//     0     the HSC-Tracker module (formats/hsc_layout.h)
//
// Header-only and freestanding: the intro on both targets and the kit read it.
#pragma once

#include <cstddef>

namespace formats::release {

inline constexpr int kPictureColumns = 80;
inline constexpr int kPictureRows = 25;
inline constexpr std::size_t kPictureBytes = 2 * kPictureColumns * kPictureRows;
inline constexpr std::size_t kCreditOffset = kPictureBytes;
inline constexpr std::size_t kMaxCreditLength = kPictureColumns - 1;
inline constexpr std::size_t kMaxInSegmentBytes = kCreditOffset + 1 + kMaxCreditLength;

static_assert(kPictureBytes == 4000 && kMaxInSegmentBytes == 4080);

}  // namespace formats::release
