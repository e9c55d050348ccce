// A VGM file of YM3812 writes, read as the format's public description
// (version 1.51 and later) gives it:
//   00h "Vgm ", 04h end of file (rel.), 08h version (BCD), 14h GD3 offset
//   (rel.), 18h total samples, 1Ch loop offset (rel.), 20h loop samples,
//   24h rate, 34h data offset (rel.), 50h YM3812 clock; all little-endian,
//   "rel." counting from the field's own offset.
//   Data: 5Ah rr dd write; 61h nnnn, 62h (735), 63h (882), 7nh (n + 1)
//   waits in 44100 Hz samples; 66h the end.
//   GD3: "Gd3 ", version 100h, length, eleven 0-ended UTF-16LE strings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct VgmWrite {
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    std::uint64_t sample = 0;  // since the start
    std::size_t offset = 0;    // of its command in the file
};

struct VgmFile {
    std::uint32_t version = 0;
    std::uint32_t totalSamples = 0;
    std::uint32_t ym3812Clock = 0;
    std::uint32_t rate = 0;
    std::optional<std::size_t> loopOffset;  // absolute
    std::uint32_t loopSamples = 0;
    std::uint64_t loopSample = 0;  // the time at the loop offset, in samples
    std::uint64_t samples = 0;     // the waits' sum
    std::vector<VgmWrite> writes;
    std::vector<std::string> gd3;  // the eleven strings, as UTF-8
    // Offsets 00h-7Fh of the header that hold none of the fields above but
    // are not 0 (other chips' clocks, say).
    std::vector<std::size_t> otherFields;
};

// Throws std::runtime_error on what is not such a file: another command
// than the above, a loop offset that is not at a command, a chip other
// than the YM3812, a GD3 tag cut short.
VgmFile ReadVgm(const std::filesystem::path& path);

}  // namespace test_support
