// Real-mode values the program and the PC hand each other: a far address,
// the register set of a BIOS call, what an interrupt handler is given, and
// the two bytes of a 16-bit register.
//
//   Far pointer (4 bytes, as in the interrupt vector table)
//     +0  word  offset
//     +2  word  segment
//
//   16-bit register (AX, BX, CX, DX)
//     xxxxxxxx--------  high byte (AH: the BIOS function; DH: a row)
//     --------xxxxxxxx  low byte  (AL: its argument; DL: a column)
//
// Header-only and freestanding: the intro on both targets and the simulated
// PC read it.
#pragma once

#include <cstdint>

namespace formats {

// A real-mode far address, offset then segment as in the vector table.
struct FarPtr {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Register set of a BIOS call: in and out. `zero` is the zero flag on return
// (int 16h function 01h: set when no key is waiting).
struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    bool zero = false;
};

// What an interrupt handler sees of the interrupted program: AX (a handler
// may change it: the critical-error handler returns its action in AL) and
// the address the interrupt returns to (the faulting instruction for a
// divide error).
struct InterruptFrame {
    std::uint16_t ax = 0;
    FarPtr returnAddress;
};

constexpr std::uint8_t High(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint8_t Low(std::uint16_t word) { return static_cast<std::uint8_t>(word); }
constexpr std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

}  // namespace formats
