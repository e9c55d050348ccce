#include "app/intro/pacer.h"

#include <thread>

namespace app {

void Pacer::Wait(sim::Nanoseconds virtualNow) {
    const auto wallNow = Clock::now();
    if (!anchored_) {
        anchored_ = true;
        wallStart_ = wallNow;
        virtualStart_ = virtualNow;
        return;
    }
    const auto due = wallStart_ + std::chrono::nanoseconds(virtualNow - virtualStart_);
    if (wallNow > due + kMaxLag) {
        // Behind: pair the clocks again at the current lag limit.
        wallStart_ += (wallNow - due) - kMaxLag;
        return;
    }
    if (due > wallNow) std::this_thread::sleep_until(due);
}

}  // namespace app
