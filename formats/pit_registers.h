// The programmable interval timer (8254) as the PC wires it: a 1193182 Hz
// input clock; counter 0 drives IRQ 0, which the BIOS runs in mode 3 with
// the count 0 (65536), 18.2 ticks a second.
//
// Ports (formats/io_ports.h):
//   40-42    read/write  counter 0-2: count bytes in the access order, or
//                        the latched count or status
//   43       write       control word:
//            xx------ Counter select 0-2; 3 read-back command
//            --xx---- Access: 0 counter latch command, 1 low byte only,
//                     2 high byte only, 3 low byte then high byte
//            ----xxx- Mode 0-5; 6 and 7 are modes 2 and 3
//            -------x BCD counting
//   43       write       read-back command (counter select 3):
//            --x----- /COUNT: 0 latches the selected counters' counts
//            ---x---- /STATUS: 0 latches their status
//            ----x--- Counter 2
//            -----x-- Counter 1
//            ------x- Counter 0
//
//   Status (the first read of a counter after a status latch)
//            x------- OUT pin
//            -x------ Null count: a count written is not yet loaded
//            --xxxxxx As the control word: access, mode, BCD
//
// Mode 2 (rate generator) counts down by 1 a clock and reloads after 1;
// mode 3 (square wave) counts an even count down by 2 a clock, twice a
// period. In both, OUT rises once a period, when the count reloads.
//
// Header-only and freestanding: the simulated timer and the DOS waits read
// it.
#pragma once

#include <cstdint>

#include "formats/byte_field.h"

namespace formats::pit {

inline constexpr std::uint32_t kInputHz = 1'193'182;
inline constexpr std::uint32_t kFullCount = 65'536;  // the count 0

// The control word's fields (one byte: index 0).
constexpr ByteField CounterSelect() { return {0, 6, 2}; }
constexpr ByteField Access() { return {0, 4, 2}; }
constexpr ByteField Mode() { return {0, 1, 3}; }
constexpr ByteField Bcd() { return {0, 0, 1}; }
// The read-back command's.
constexpr ByteField NoCountLatch() { return {0, 5, 1}; }
constexpr ByteField NoStatusLatch() { return {0, 4, 1}; }
constexpr ByteField ReadBackCounter0() { return {0, 1, 1}; }
// The status byte's; its bits 5-0 are the control word's.
constexpr ByteField StatusOut() { return {0, 7, 1}; }
constexpr ByteField StatusNullCount() { return {0, 6, 1}; }
constexpr ByteField StatusControl() { return {0, 0, 6}; }

inline constexpr std::uint8_t kReadBackSelect = 3;
enum AccessMode : std::uint8_t {
    kLatchCommand = 0,
    kLowByte = 1,
    kHighByte = 2,
    kLowThenHigh = 3,
};
enum CountMode : std::uint8_t {
    kRateGenerator = 2,
    kSquareWave = 3,
};

// Commands: latch counter 0's count; latch its status (read-back).
inline constexpr std::uint8_t kLatchCounter0 = 0x00;
inline constexpr std::uint8_t kReadBackStatus0 = static_cast<std::uint8_t>(
    CounterSelect().Bits(kReadBackSelect) | NoCountLatch().Bits(1) | ReadBackCounter0().Bits(1));
// Counter 0 as the BIOS programs it: low then high byte, mode 3, binary.
inline constexpr std::uint8_t kBiosControl0 =
    static_cast<std::uint8_t>(Access().Bits(kLowThenHigh) | Mode().Bits(kSquareWave));

// What a mode counts as: 6 and 7 are 2 and 3.
constexpr std::uint8_t EffectiveMode(std::uint8_t mode) {
    return mode >= 6 ? static_cast<std::uint8_t>(mode - 4) : mode;
}
// Steps the count falls by each input clock: 2 in mode 3, else 1.
constexpr std::uint32_t CountsPerClock(std::uint8_t mode) { return EffectiveMode(mode) == kSquareWave ? 2 : 1; }

static_assert(kReadBackStatus0 == 0xE2 && kBiosControl0 == 0x36);
static_assert(CountsPerClock(3) == 2 && CountsPerClock(7) == 2 && CountsPerClock(2) == 1 && CountsPerClock(6) == 1);

}  // namespace formats::pit
