// Keeps virtual time in step with the wall clock. When the host falls behind
// by more than a few frames, the lost time is written off instead of being
// made up in a burst.
#pragma once

#include <chrono>

#include "sim/types.h"

namespace app {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;
    // About four display frames.
    static constexpr std::chrono::milliseconds kMaxLag{60};

    // Sleeps until the wall clock has caught up with `virtualNow`.
    void Wait(sim::Nanoseconds virtualNow);
    // Restarts the pairing of clocks (after a pause such as a window drag).
    void Reset() { anchored_ = false; }

private:
    bool anchored_ = false;
    Clock::time_point wallStart_;
    sim::Nanoseconds virtualStart_ = 0;
};

}  // namespace app
