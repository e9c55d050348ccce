// DOSBox's raw OPL capture, DRO version 2.0:
//   "DBRAWOPL", u16 major 2, u16 minor 0, u32 pairs, u32 milliseconds,
//   u8 hardware type, u8 format, u8 compression, u8 short delay code,
//   u8 long delay code, u8 codemap length, the codemap,
//   then (index, value) pairs, little-endian throughout:
//     index == short delay code: wait value + 1 ms
//     index == long delay code:  wait (value + 1) * 256 ms
//     otherwise:                 register codemap[index & 7Fh] of bank index >> 7
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

struct DroWrite {
    std::uint8_t bank = 0;  // 0 on an OPL2
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    std::uint32_t ms = 0;   // since the capture began
};

struct DroCapture {
    std::uint32_t pairs = 0;
    std::uint32_t milliseconds = 0;
    std::uint8_t hardwareType = 0;
    std::vector<DroWrite> writes;
};

// Throws std::runtime_error on a file that is not a DRO 2.0 capture.
DroCapture ReadDro(const std::filesystem::path& path);

}  // namespace test_support
