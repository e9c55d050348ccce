// The packed form of the program's data: the packer's streams unpack to the
// bytes they came from, the stream spells the documented format, and the
// search reaches exactly to its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/packed/unpack.h"
#include "tools/pack/pack.h"
#include "tools/pack/stream_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xA5;

// Unpacks into a buffer of `size` bytes followed by guard bytes, and fails
// the test if any guard byte was written.
Bytes Unpacked(const Bytes& packed, std::size_t size) {
    Bytes out(size + kGuardBytes, kGuard);
    platform::Unpack(packed.data(), out.data());
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(size), out.end(),
                            [](std::uint8_t byte) { return byte == kGuard; }))
        << "written past the end";
    out.resize(size);
    return out;
}

Bytes Random(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

Bytes Repeated(std::string_view pattern, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
    return bytes;
}

// Random words: repeats at every distance up to past the window.
Bytes Words(std::size_t size) {
    static constexpr std::string_view kWords[] = {"raster ", "bar ", "logo ", "fade ", "tick ", "music ",
                                                  "note ", "pattern ", "order ", "wipe ", "credit ", "key "};
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    Bytes bytes;
    while (bytes.size() < size) {
        const std::string_view word = kWords[pick(random)];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    bytes.resize(size);
    return bytes;
}

// A random block, zeros, and the block again `distance` bytes after the
// first one's start.
Bytes BlockRepeatedAt(std::size_t distance, std::size_t blockSize) {
    const Bytes block = Random(blockSize, 11);
    Bytes bytes(distance + blockSize, 0);
    std::copy(block.begin(), block.end(), bytes.begin());
    std::copy(block.begin(), block.end(), bytes.begin() + static_cast<std::ptrdiff_t>(distance));
    return bytes;
}

// What no input may exceed: every byte a literal, a run header at most two
// bytes per longest run, the end.
std::size_t IncompressibleBound(std::size_t size) {
    return size + 2 * ((size + pack::kMaxLiteralRun - 1) / pack::kMaxLiteralRun) + 3;
}

struct Case {
    std::string name;
    Bytes data;
    std::size_t packedAtMost;  // for inputs that must pack small
};

std::vector<Case> Cases() {
    const std::size_t window = pack::kMaxOffset;
    return {
        {"Empty", {}, 2},
        {"OneByte", {0x41}, 3},
        {"ShortText", Repeated("The quick brown fox jumps over the lazy dog.", 44), 0},
        {"EqualBytesPastLongestMatch", Bytes(3 * pack::kMaxMatch + 17, 0xC4), 24},
        {"PeriodThree", Repeated("abc", 10000), 24},
        {"RandomPastLongestRun", Random(4 * pack::kMaxLiteralRun + 3, 1), 0},
        {"RandomPastWindow", Random(window + 5000, 2), 0},
        {"WordsPastWindow", Words(window + 8000), (window + 8000) / 3},
    };
}

class PackRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(PackRoundTrip, UnpacksToTheInput) {
    const Case& c = GetParam();
    const Bytes packed = pack::Pack(c.data);
    EXPECT_EQ(Unpacked(packed, c.data.size()), c.data);
    EXPECT_LE(packed.size(), IncompressibleBound(c.data.size()));
    if (c.packedAtMost != 0) {
        EXPECT_LE(packed.size(), c.packedAtMost);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, PackRoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PackStream, SpellsTheFormat) {
    // "ab" as a literal run, then 4 bytes from 2 back, then the end:
    //   control 72h: pairs 10 00 (number 4: run of 2), 11 01 (number 7: match of 4)
    //   'a' 'b'
    //   control 04h: pair 00 (number 2: offset high 0), then 01 00 for the end
    //   02h (offset 2), 00h (offset 0, the end)
    const Bytes expected = {0x72, 'a', 'b', 0x04, 0x02, 0x00};
    const Bytes data = Repeated("ab", 6);
    EXPECT_EQ(pack::Pack(data), expected);
    EXPECT_EQ(Unpacked(expected, data.size()), data);
}

TEST(PackStream, RepeatIsFoundUpToTheWindowOnly) {
    // The second copy of a 300-byte random block costs a few matches at the
    // window and 300 literal bytes one byte further.
    std::size_t packedSize[2];
    for (const std::size_t past : {0, 1}) {
        const Bytes data = BlockRepeatedAt(pack::kMaxOffset + past, 300);
        const Bytes packed = pack::Pack(data);
        EXPECT_EQ(Unpacked(packed, data.size()), data) << "distance window + " << past;
        packedSize[past] = packed.size();
    }
    EXPECT_GT(packedSize[1], packedSize[0] + 250);
}

}  // namespace
