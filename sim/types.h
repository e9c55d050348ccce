// Basic value types of the simulated PC.
#pragma once

#include <cstdint>

namespace sim {

// Virtual time since power-on.
using Nanoseconds = std::int64_t;

inline constexpr Nanoseconds kMicrosecond = 1000;
inline constexpr Nanoseconds kMillisecond = 1000 * kMicrosecond;
inline constexpr Nanoseconds kSecond = 1000 * kMillisecond;

// A real-mode far address, offset then segment as in the vector table.
struct FarPtr {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Registers of a BIOS call, in and out; `zero` is the zero flag on return.
struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    bool zero = false;
};

// What an interrupt handler is given: AX (it may change it) and the address
// the interrupt returns to.
struct InterruptFrame {
    std::uint16_t ax = 0;
    FarPtr returnAddress;
};

// A key event as the keyboard interrupt takes it: a key word (scan code
// high, character low) or Ctrl-Break.
struct KeyEvent {
    bool ctrlBreak = false;
    std::uint16_t word = 0;
};

// One DAC entry, 6-bit components.
struct DacColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(DacColor, DacColor) = default;
};

}  // namespace sim
