#include "timers.h"

namespace sim {
namespace {

constexpr std::uint8_t kIrq = 0x80;
constexpr std::uint8_t kTimer1Expired = 0x40;
constexpr std::uint8_t kTimer2Expired = 0x20;

}  // namespace

void Opl2Timers::Timer::Advance(Nanoseconds now) {
    if (!running || now < nextOverflow) return;
    if (!masked) expired = true;
    // Later overflows change nothing but the phase; the preset is the same
    // for all of them since any write to it first brings the timer to now.
    const Nanoseconds period = Period();
    nextOverflow += ((now - nextOverflow) / period + 1) * period;
}

void Opl2Timers::Timer::Start(Nanoseconds now, bool start) {
    if (start && !running) nextOverflow = now + Period();
    running = start;
}

void Opl2Timers::Advance(Nanoseconds now) {
    for (Timer& t : timers_) t.Advance(now);
}

void Opl2Timers::Write(Nanoseconds now, std::uint8_t reg, const Opl2Registers& regs) {
    Advance(now);
    Timer& t1 = timers_[0];
    Timer& t2 = timers_[1];
    switch (reg) {
        case 0x02: t1.preset = regs.timer1_preset(); break;
        case 0x03: t2.preset = regs.timer2_preset(); break;
        case 0x04:
            if (regs.irq_reset()) {
                t1.expired = t2.expired = false;
                break;
            }
            t1.masked = regs.timer1_masked();
            t2.masked = regs.timer2_masked();
            if (t1.masked) t1.expired = false;
            if (t2.masked) t2.expired = false;
            t1.Start(now, regs.timer1_start());
            t2.Start(now, regs.timer2_start());
            break;
        default: break;
    }
}

std::uint8_t Opl2Timers::Status(Nanoseconds now) {
    Advance(now);
    const std::uint8_t flags = (timers_[0].expired ? kTimer1Expired : 0) |
                               (timers_[1].expired ? kTimer2Expired : 0);
    return static_cast<std::uint8_t>((flags ? kIrq | flags : 0) | Opl2::kStatusIdle);
}

}  // namespace sim
