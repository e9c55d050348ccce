// The packed stream of platform/packed/unpack.h as the packer sees it: how items
// become numbers, what each costs in bits, and the limits the packer keeps.
#pragma once

#include <bit>
#include <cstdint>

namespace pack {

// The unpacker takes any length or offset; these bound the packer's search.
inline constexpr std::uint32_t kMaxOffset = 0x3FFF;
inline constexpr std::uint32_t kMinMatch = 2;
inline constexpr std::uint32_t kMaxMatch = 4096;
inline constexpr std::uint32_t kMaxLiteralRun = 255;

inline constexpr int kPairsPerControlByte = 4;
inline constexpr int kBitsPerPair = 2;

// Numbers are at least 2: a leading 1 and one data bit per pair.
constexpr int NumberPairs(std::uint32_t number) { return std::bit_width(number) - 1; }

constexpr std::uint32_t LiteralHeader(std::uint32_t count) { return count << 1; }
constexpr std::uint32_t MatchHeader(std::uint32_t length) { return (length - 1) << 1 | 1; }
constexpr std::uint32_t OffsetNumber(std::uint32_t offset) { return (offset >> 8) + 2; }
constexpr std::uint8_t OffsetByte(std::uint32_t offset) { return static_cast<std::uint8_t>(offset); }

// A match with this offset ends the stream.
inline constexpr std::uint32_t kEndOffset = 0;

constexpr std::uint32_t NumberBits(std::uint32_t number) {
    return static_cast<std::uint32_t>(NumberPairs(number) * kBitsPerPair);
}

constexpr std::uint32_t LiteralRunBits(std::uint32_t count) {
    return NumberBits(LiteralHeader(count)) + 8 * count;
}

constexpr std::uint32_t MatchBits(std::uint32_t length, std::uint32_t offset) {
    return NumberBits(MatchHeader(length)) + NumberBits(OffsetNumber(offset)) + 8;
}

static_assert(NumberPairs(2) == 1 && NumberPairs(3) == 1 && NumberPairs(4) == 2);
static_assert(MatchBits(2, 1) == 12 && MatchBits(2, 511) == 12 && MatchBits(2, 512) == 14);

}  // namespace pack
