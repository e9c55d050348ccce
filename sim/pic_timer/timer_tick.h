// The system timer: channel 0 of the 8253/8254 at 1193182 Hz divided by
// 65536 (the BIOS setting), 18.2 ticks a second, one every 54.925 ms. Tick n
// (from 1) falls at the first nanosecond at or after n * 65536 / 1193182 s.
#pragma once

#include <cstdint>

#include "sim/types.h"

namespace sim::timer {

inline constexpr std::int64_t kInputHz = 1'193'182;
inline constexpr std::int64_t kDivisor = 65'536;

constexpr Nanoseconds TickTime(std::uint64_t n) {
    const auto scaled = static_cast<unsigned __int128>(n) * kDivisor * kSecond;
    return static_cast<Nanoseconds>((scaled + kInputHz - 1) / kInputHz);
}

static_assert(TickTime(1) == 54'925'402);

}  // namespace sim::timer
