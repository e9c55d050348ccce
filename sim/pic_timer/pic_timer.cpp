/*
 * Restarts the tick schedule when a count is complete and picks the next interrupt to take.
 */
#include "pic_timer.h"

namespace sim {

bool PicTimer::WriteCounter(Nanoseconds now, std::uint8_t value) {
    if (!counter_.WriteCount(now, value)) return false;
    // Ticks already pending stay pending; only the numbering of future ones restarts.
    ticksSinceLoad_ = 0;
    nextTick_ = counter_.RiseTime(1);
    return true;
}

std::optional<PicTimer::Request> PicTimer::Acknowledge() {
    if (!interruptFlag_) return std::nullopt;
    // The caller sets the in-service bit through InService; nothing here does.
    if (ticksPending_ > 0 && !timerInService_) {
        --ticksPending_;
        ++ticksDelivered_;
        return Request{Irq::Timer, {}};
    }
    if (!heldKeys_.empty() && !keyboardInService_) {
        const KeyEvent event = heldKeys_.front();
        heldKeys_.pop_front();
        return Request{Irq::Keyboard, event};
    }
    return std::nullopt;
}

}  // namespace sim
