#include "app/intro/vsync_schedule.h"

namespace app {

VsyncSchedule::VsyncSchedule(Duration refresh, bool vsync) : refresh_(refresh), waits_(vsync && refresh > Duration::zero()) {}

VsyncSchedule::Clock::time_point VsyncSchedule::NextBlank(Clock::time_point after) const {
    if (after < lastBlank_) return lastBlank_;
    const auto since = after - lastBlank_;
    return lastBlank_ + (since / refresh_ + 1) * refresh_;
}

bool VsyncSchedule::ShouldPresent(Clock::time_point now, Clock::time_point due, Clock::time_point nextDue) const {
    // Until the presents are known to wait, each frame is presented.
    if (!waits_ || Probing() || !anchored_) return true;
    const auto blank = NextBlank(std::max(now, due));
    // The next frame comes too late for that blank: this one is shown there.
    // The blank is known from when presents return, a little after it: a
    // next frame that comes just before it is not counted on either.
    if (nextDue > blank - refresh_ / kTrustedFraction) return true;
    // Behind the wall clock, frames follow closely: a refresh without a
    // present would show an old frame again.
    return now >= NextBlank(lastBlank_);
}

void VsyncSchedule::Presented(Clock::time_point start, Clock::time_point end) {
    if (!waits_) return;
    if (Probing()) {
        probeTime_ += end - start;
        if (++probes_ == kProbePresents && probeTime_ / kProbePresents < kWaitingPresent) waits_ = false;
    }
    anchored_ = true;
    lastBlank_ = end;
}

}  // namespace app
