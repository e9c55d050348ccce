/*
 * Turns a DRO 2.0 capture file into a list of register writes, each stamped with its time in
 * milliseconds. The whole file is read into memory and its header checked before the index and
 * value pairs are walked once. Delay pairs only move the running clock; the others go through the
 * file's codemap to become writes. A malformed file ends in a std::runtime_error that names the
 * path.
 */
#include "tests/support/dro_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {
namespace {

constexpr char kSignature[8] = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L'};
constexpr std::size_t kFixedHeaderBytes = 26;
constexpr std::uint8_t kBankBit = 0x80;

// Goes from the highest byte down, so 02 00 reads as 2. It checks no bounds: callers make sure of
// the size first.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
    return value;
}

}  // namespace

DroCapture ReadDro(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes and so fails the size check below.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Always throws; the return type only lets callers write return fail(...).
    auto fail = [&](const std::string& why) -> DroCapture {
        throw std::runtime_error(path.string() + ": " + why);
    };
    if (bytes.size() < kFixedHeaderBytes || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        return fail("not a DRO capture");
    }
    if (Little(bytes, 8, 2) != 2 || Little(bytes, 10, 2) != 0) return fail("not DRO version 2.0");
    DroCapture capture;
    capture.pairs = Little(bytes, 12, 4);
    capture.milliseconds = Little(bytes, 16, 4);
    capture.hardwareType = bytes[20];
    const std::uint8_t format = bytes[21];
    const std::uint8_t compression = bytes[22];
    const std::uint8_t shortDelay = bytes[23];
    const std::uint8_t longDelay = bytes[24];
    const std::size_t codemapLength = bytes[25];
    if (format != 0 || compression != 0) return fail("unknown format or compression");
    const std::size_t data = kFixedHeaderBytes + codemapLength;
    if (bytes.size() < data + 2 * static_cast<std::size_t>(capture.pairs)) return fail("shorter than its pairs");

    std::uint32_t ms = 0;
    for (std::size_t i = 0; i < capture.pairs; ++i) {
        const std::uint8_t index = bytes[data + 2 * i];
        const std::uint8_t value = bytes[data + 2 * i + 1];
        if (index == shortDelay) {
            ms += value + 1u;
        } else if (index == longDelay) {
            // Counts in steps of 256 ms starting at one, so a value of 1 adds 512.
            ms += (value + 1u) * 256u;
        } else {
            // Index 0x85 means bank 1, codemap entry 5.
            const std::size_t code = index & static_cast<std::uint8_t>(~kBankBit);
            if (code >= codemapLength) return fail("register index outside the codemap");
            capture.writes.push_back({static_cast<std::uint8_t>(index >> 7), bytes[kFixedHeaderBytes + code], value, ms});
        }
    }
    return capture;
}

}  // namespace test_support
