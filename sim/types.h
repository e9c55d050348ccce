// Basic value types of the simulated PC.
#pragma once

#include <cstdint>

#include "formats/real_mode.h"
#include "formats/vga_registers.h"

namespace sim {

// Virtual time since power-on.
using Nanoseconds = std::int64_t;

inline constexpr Nanoseconds kMicrosecond = 1000;
inline constexpr Nanoseconds kMillisecond = 1000 * kMicrosecond;
inline constexpr Nanoseconds kSecond = 1000 * kMillisecond;

// The real-mode values the program hands the machine, and a DAC entry.
using formats::DacColor;
using formats::FarPtr;
using formats::InterruptFrame;
using formats::Registers;

// A key event as the keyboard interrupt takes it: a key word (scan code
// high, character low) or Ctrl-Break.
struct KeyEvent {
    bool ctrlBreak = false;
    std::uint16_t word = 0;
};

}  // namespace sim
