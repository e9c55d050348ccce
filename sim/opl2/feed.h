// What the chip's register writes become at the core. The cores are OPL3
// emulators, so the OPL2's own rules are kept here:
//   - E0h-F5h take effect only while WSE (01h bit 5) is set; the core gets
//     waveform 0 while it is clear, and every operator's effective waveform
//     again when WSE changes. 01h itself is not sent (the cores ignore it).
//   - C0h-C8h are sent with 30h ORed in: the OPL3's left and right enables,
//     so that a channel sounds on both sides whatever the core's mode.
//   - 02h-04h are the timers, which live in front of the core.
// Nothing can reach the OPL3's second register bank (indexes are 8-bit),
// so the core stays in its OPL2 mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "chip.h"
#include "core.h"

namespace sim {

class Opl2Feed {
public:
    // The core writes for a write of `reg` (already stored in `regs`).
    std::span<const Opl2CoreWrite> Translate(std::uint64_t sample, std::uint8_t reg,
                                             const Opl2RegisterFile& regs);

private:
    bool waveSelect_ = false;
    std::array<Opl2CoreWrite, Opl2::kOperators> out_{};
};

}  // namespace sim
