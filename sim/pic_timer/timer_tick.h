// The system timer's clock: the 8254's 1193182 Hz input. Input clock k (from
// 0 at power-on) falls at the first nanosecond at or after k / 1193182 s;
// with the BIOS's count 65536, tick n (from 1) is clock n * 65536, 18.2 ticks
// a second, one every 54.925 ms.
#pragma once

#include <cstdint>

#include "formats/pit_registers.h"
#include "sim/types.h"

namespace sim::timer {

inline constexpr std::int64_t kInputHz = formats::pit::kInputHz;
inline constexpr std::int64_t kDivisor = formats::pit::kFullCount;

// When input clock `k` falls.
constexpr Nanoseconds ClockTime(std::int64_t k) {
    const auto scaled = static_cast<unsigned __int128>(k) * kSecond;
    return static_cast<Nanoseconds>((scaled + kInputHz - 1) / kInputHz);
}
// The last input clock at or before `t`.
constexpr std::int64_t ClockAt(Nanoseconds t) {
    return static_cast<std::int64_t>(static_cast<unsigned __int128>(t) * kInputHz / kSecond);
}
// Tick n at the BIOS's count from power-on.
constexpr Nanoseconds TickTime(std::uint64_t n) { return ClockTime(static_cast<std::int64_t>(n) * kDivisor); }

static_assert(TickTime(1) == 54'925'402);
static_assert(ClockAt(TickTime(1)) == kDivisor && ClockAt(TickTime(1) - 1) == kDivisor - 1);

}  // namespace sim::timer
