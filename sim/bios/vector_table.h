// The real-mode interrupt vector table: 256 far pointers at 0000:0000, as
// the BIOS, the VGA BIOS, DOS and the command interpreter leave it when a
// program starts. Every vector points somewhere distinct; none of those
// addresses holds code of the program, so taking one of them does nothing
// (the BIOS and DOS code there is not simulated beyond an iret).
#pragma once

#include <array>
#include <cstdint>

#include "formats/bios.h"
#include "sim/types.h"

namespace sim {

using formats::kVectors;

namespace detail {

inline constexpr std::uint16_t kBiosSegment = 0xF000;
inline constexpr std::uint16_t kDosSegment = 0x0116;      // DOS kernel
inline constexpr std::uint16_t kShellSegment = 0x0D9A;    // resident command interpreter
inline constexpr std::uint16_t kIoSegment = 0x0070;       // DOS device drivers

constexpr std::array<FarPtr, kVectors> MakePowerOnVectors() {
    std::array<FarPtr, kVectors> v{};
    // BIOS: CPU exceptions and unused hardware interrupts go to small iret
    // stubs; the services to their usual entry points.
    constexpr std::array<std::uint16_t, 0x20> kBios = {
        0xFF40, 0xFF41, 0xE2C3, 0xFF42, 0xFF43, 0xFF54, 0xFF44, 0xFF45,  // 00-07
        0xFEA5, 0xE987, 0xFF46, 0xFF47, 0xFF48, 0xFF49, 0xEF57, 0xFF4A,  // 08-0F
        0xF065, 0xF84D, 0xF841, 0xEC59, 0xE739, 0xF859, 0xE82E, 0xEFD2,  // 10-17
        0x0000, 0xE6F2, 0xFE6E, 0xFF4B, 0xFF53, 0xF0A4, 0x0522, 0x4E6A,  // 18-1F
    };
    for (int i = 0; i < 0x20; ++i) v[i] = {kBios[i], kBiosSegment};
    v[0x10] = {0x0FA8, 0xC000};  // VGA BIOS video services
    v[0x18] = {0x0000, 0xF600};  // ROM BASIC
    v[0x1E] = {0x0522, 0x0000};  // diskette parameters
    v[0x1F] = {0x4E6A, 0xC000};  // upper half of the 8 x 8 font
    // DOS.
    for (int i = 0x20; i < 0x40; ++i) v[i] = {static_cast<std::uint16_t>(0x1090 + 6 * (i - 0x20)), kDosSegment};
    v[0x22] = {0x012F, kShellSegment};  // terminate address
    v[0x23] = {0x0140, kShellSegment};  // Ctrl-C
    v[0x24] = {0x014B, kShellSegment};  // critical error
    v[0x29] = {0x06F4, kIoSegment};     // fast console output
    // The rest: BIOS iret stubs.
    for (int i = 0x40; i < kVectors; ++i) v[i] = {static_cast<std::uint16_t>(0xF400 + 4 * (i - 0x40)), kBiosSegment};
    return v;
}

constexpr bool AllDistinct(const std::array<FarPtr, kVectors>& v) {
    for (int i = 0; i < kVectors; ++i) {
        for (int j = i + 1; j < kVectors; ++j) {
            if (v[i] == v[j]) return false;
        }
    }
    return true;
}

}  // namespace detail

inline constexpr std::array<FarPtr, kVectors> kPowerOnVectors = detail::MakePowerOnVectors();
static_assert(detail::AllDistinct(kPowerOnVectors));

}  // namespace sim
