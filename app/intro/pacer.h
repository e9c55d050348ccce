// Keeps virtual time in step with the wall clock, at a given speed (the
// sound device's rate as the audio queue shows it). When the host falls
// behind by more than a few frames, the lost time is written off instead of
// being made up in a burst.
#pragma once

#include <chrono>

#include "sim/types.h"

namespace app {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;
    // About four display frames.
    static constexpr std::chrono::milliseconds kMaxLag{60};

    // Sleeps until the wall clock has caught up with `virtualNow`; the
    // virtual time since the last call is taken at `speed` (virtual seconds
    // per wall second).
    void Wait(sim::Nanoseconds virtualNow, double speed = 1.0);
    // Restarts the pairing of clocks (after a pause such as a window drag).
    void Reset() { anchored_ = false; }

private:
    bool anchored_ = false;
    Clock::time_point due_;  // when virtualLast_ is due on the wall clock
    sim::Nanoseconds virtualLast_ = 0;
};

}  // namespace app
