// The I/O ports the program uses and the simulated PC answers.
//
//   40h   r/w    timer counter 0 (formats/pit_registers.h)
//   43h   write  timer control word
//   388h  write  OPL2 register index (formats/opl2_registers.h)
//         read   OPL2 status
//   389h  write  OPL2 register data
//   3C7h  write  DAC read index (formats/vga_registers.h)
//         read   DAC state
//   3C8h  r/w    DAC write index
//   3C9h  r/w    DAC data
//   3DAh  read   VGA input status 1
//
// Header-only and freestanding.
#pragma once

#include <cstdint>

namespace formats {

enum class Port : std::uint16_t {
    TimerCounter0 = 0x40,
    TimerControl = 0x43,
    OplIndex = 0x388,
    OplData = 0x389,
    DacReadIndex = 0x3C7,
    DacWriteIndex = 0x3C8,
    DacData = 0x3C9,
    InputStatus1 = 0x3DA,
};

constexpr std::uint16_t PortNumber(Port port) { return static_cast<std::uint16_t>(port); }

}  // namespace formats
