// DOSBox's raw OPL capture, version 2.0 (.dro): a header with a code map,
// then pairs of bytes, each a register write or a delay.
//
// Header, little-endian:
//   00h  8  "DBRAWOPL"
//   08h  2  version major: 2
//   0Ah  2  version minor: 0
//   0Ch  4  number of code/value pairs after the header
//   10h  4  length in milliseconds
//   14h  1  hardware: 0 OPL2, 1 two OPL2, 2 OPL3
//   15h  1  format: 0, interleaved code/value pairs
//   16h  1  compression: 0, none
//   17h  1  short-delay code
//   18h  1  long-delay code
//   19h  1  size of the code map, at most 128
//   1Ah  n  code map: entry i is the register code i writes
//
// A pair (code, value):
//   code = short-delay code   wait value + 1 ms
//   code = long-delay code    wait (value + 1) * 256 ms
//   otherwise                 x------- the second chip (an OPL3's upper bank)
//                             -xxxxxxx index into the code map; value is
//                                      written to that register
//
// Header-only and freestanding: hsctool writes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats::dro {

inline constexpr char kSignature[8] = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L'};
inline constexpr std::uint16_t kVersionMajor = 2;
inline constexpr std::uint16_t kVersionMinor = 0;

// The header's fields, by their offsets.
enum HeaderField : std::size_t {
    kSignatureField = 0x00,
    kVersionMajorField = 0x08,
    kVersionMinorField = 0x0A,
    kPairs = 0x0C,
    kMilliseconds = 0x10,
    kHardware = 0x14,
    kFormat = 0x15,
    kCompression = 0x16,
    kShortDelayCode = 0x17,
    kLongDelayCode = 0x18,
    kCodeMapSize = 0x19,
    kCodeMap = 0x1A,
};

enum Hardware : std::uint8_t { kOpl2 = 0, kDualOpl2 = 1, kOpl3 = 2 };
inline constexpr std::uint8_t kInterleaved = 0;
inline constexpr std::uint8_t kUncompressed = 0;

inline constexpr std::size_t kCodeMapMost = 128;
inline constexpr std::uint8_t kSecondChip = 0x80;
inline constexpr std::uint32_t kShortDelayMost = 256;  // ms
inline constexpr std::uint32_t kLongDelayUnit = 256;   // ms
inline constexpr std::uint32_t kLongDelayMost = 256 * kLongDelayUnit;

}  // namespace formats::dro
