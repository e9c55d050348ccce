// The OPL2's two timers in virtual time. Each counts up from its preset to
// 256 (timer 1 every 80 us, timer 2 every 320 us); at the overflow it sets
// its flag unless masked and starts again from the preset then in force.
// Counting starts at the moment of the start write. Setting a mask also
// clears that timer's flag; 04h with bit 7 clears both and changes nothing
// else.
#pragma once

#include <array>
#include <cstdint>

#include "sim/types.h"
#include "chip.h"

namespace sim {

class Opl2Timers {
public:
    // A write to 02h, 03h or 04h (already stored in `regs`).
    void Write(Nanoseconds now, std::uint8_t reg, const Opl2RegisterFile& regs);
    // The status byte: IRQ, the two flags, and the idle bits.
    std::uint8_t Status(Nanoseconds now);

private:
    struct Timer {
        Nanoseconds count = 0;
        std::uint8_t preset = 0;
        bool running = false;
        bool masked = false;
        bool expired = false;
        Nanoseconds nextOverflow = 0;

        Nanoseconds Period() const { return (256 - preset) * count; }
        void Advance(Nanoseconds now);
        void Start(Nanoseconds now, bool start);
    };

    void Advance(Nanoseconds now);

    std::array<Timer, 2> timers_{Timer{Opl2::kTimer1Count}, Timer{Opl2::kTimer2Count}};
};

}  // namespace sim
