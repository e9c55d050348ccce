// Busy waits on the timer's counter 0 without touching its rate or its
// interrupt: hw::WaitMicroseconds on a real-mode PC, over whatever reads the
// counter (the DOS layer's port reads; a test's simulated PC).
//
// Counter 0 runs at the count 65536, in the mode a BIOS or a resident
// program left it: mode 3 falls by 2 a clock and wraps every 27.5 ms, mode
// 2 by 1 and every 54.9 ms. The first wait reads the mode back and keeps
// the step; polling more often than the counter wraps sees every clock.
#pragma once

#include <cstdint>

#include "formats/pit_registers.h"

namespace hw {

// `Counter` gives counter 0's read-back status byte, Status(), and its
// latched count, Count().
template <typename Counter>
class CountWait {
public:
    explicit constexpr CountWait(Counter counter) : counter_(counter) {}

    // Read back from the timer at the first call, then kept.
    std::uint32_t CountsPerClock() {
        if (countsPerClock_ == 0) {
            countsPerClock_ = formats::pit::CountsPerClock(formats::pit::Mode().Get(counter_.Status()));
        }
        return countsPerClock_;
    }

    void Wait(std::uint32_t microseconds) {
        const auto clocks =
            static_cast<std::uint32_t>((std::uint64_t{microseconds} * kClocksPerMicrosecond20) >> 20);
        std::uint32_t remaining = clocks * CountsPerClock();
        std::uint16_t last = counter_.Count();
        while (remaining > 0) {
            const std::uint16_t now = counter_.Count();
            const auto elapsed = static_cast<std::uint16_t>(last - now);
            last = now;
            remaining = elapsed >= remaining ? 0 : remaining - elapsed;
        }
    }

private:
    // Input clocks per microsecond as a 20-bit binary fraction.
    static constexpr std::uint32_t kClocksPerMicrosecond20 =
        static_cast<std::uint32_t>(((std::uint64_t{formats::pit::kInputHz} << 20) + 500'000) / 1'000'000);

    [[no_unique_address]] Counter counter_;
    std::uint32_t countsPerClock_ = 0;  // 0 until the mode is read
};

}  // namespace hw
