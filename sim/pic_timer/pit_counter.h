// Counter 0 of the system timer (8254, formats/pit_registers.h): its count
// in virtual time, the control word, the counter-latch and read-back
// commands, and when its OUT rises (the timer tick, IRQ 0).
//
// Power-on is the BIOS's setting: mode 3, count 65536, loaded at clock 0.
// Modes 2 and 3 (and their aliases 6 and 7) are counted as the chip does;
// the one-shot modes, which nothing leaves counter 0 in, count as mode 2,
// and the BCD bit is kept for the status only. A mode and count take effect
// when the count's last byte is written: it is loaded on the next input
// clock and the ticks fall a full count after that, and on from there. An
// odd count in mode 3 reads as the even one below it. Counters 1 and 2 are
// not wired.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/pit_registers.h"
#include "sim/types.h"

namespace sim {

class PitCounter {
public:
    // ---- Ports (40h, 43h) ----------------------------------------------
    std::uint8_t Read(Nanoseconds now);
    void WriteControl(Nanoseconds now, std::uint8_t value);
    // True when the write completed a count, which is then loaded: the
    // ticks start again from it.
    bool WriteCount(Nanoseconds now, std::uint8_t value);

    // ---- Output ----------------------------------------------------------
    // When OUT rises for the n-th time (from 1) after the count was loaded.
    Nanoseconds RiseTime(std::uint64_t n) const;

private:
    // What the counter runs: a mode and count, loaded at input clock `at`.
    struct Run {
        std::uint8_t mode = formats::pit::kSquareWave;
        std::int64_t count = formats::pit::kFullCount;
        std::int64_t at = 0;
    };

    // Input clocks since the count was loaded, within its period.
    std::int64_t Phase(Nanoseconds now) const;
    std::uint16_t CountAt(Nanoseconds now) const;
    std::uint8_t StatusAt(Nanoseconds now) const;

    Run run_;
    std::uint8_t control_ = formats::pit::kBiosControl0;  // access, mode and BCD bits
    bool countWaiting_ = false;  // a control word was written, its count not yet
    std::uint8_t lowByte_ = 0;   // of a count being written low then high
    bool writeHigh_ = false;     // the next count byte written is the high one
    bool readHigh_ = false;      // the next byte read is the high one
    std::optional<std::uint16_t> latchedCount_;
    std::optional<std::uint8_t> latchedStatus_;
};

}  // namespace sim
