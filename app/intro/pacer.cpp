/*
 * Adds each virtual step, divided by the speed, to a running due time and sleeps until then, so a
 * slightly late call shortens the sleeps after it.
 */
#include "app/intro/pacer.h"

#include <thread>

namespace app {

void Pacer::Wait(sim::Nanoseconds virtualNow, double speed) {
    const auto wallNow = Clock::now();
    if (!anchored_) {
        anchored_ = true;
        due_ = wallNow;
        virtualLast_ = virtualNow;
        return;
    }
    // At speed 2, a step of 20 ms adds 10 ms.
    const double step = static_cast<double>(virtualNow - virtualLast_) / speed;
    due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::nano>(step));
    virtualLast_ = virtualNow;
    if (wallNow > due_ + kMaxLag) {
        // Behind: pair the clocks again at the current lag limit.
        due_ = wallNow - kMaxLag;
        return;
    }
    if (due_ > wallNow) std::this_thread::sleep_until(due_);
}

}  // namespace app
