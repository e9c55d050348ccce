/*
 * Works out both timers lazily: nothing runs at an overflow, and each register write or status
 * read first brings the timers up to the caller's time. A timer stores only when it next
 * overflows, so a gap of any length is caught up in one step.
 */
#include "timers.h"

namespace sim {
namespace {

using Regs = formats::Opl2Registers;
using formats::Extract;

constexpr std::uint8_t kIrq = Regs::kStatusIrq;
constexpr std::uint8_t kTimer1Expired = Regs::kStatusTimer1Expired;
constexpr std::uint8_t kTimer2Expired = Regs::kStatusTimer2Expired;

}  // namespace

void Opl2Timers::Timer::Advance(Nanoseconds now) {
    if (!running || now < nextOverflow) return;
    if (!masked) expired = true;
    // Later overflows change nothing but the phase; the preset is the same
    // for all of them since any write to it first brings the timer to now.
    const Nanoseconds period = Period();
    // The result is strictly after now and keeps the phase: with an 80 us period, an overflow due
    // at 80 and now at 250, 170 / 80 + 1 = 3 periods move it to 320.
    nextOverflow += ((now - nextOverflow) / period + 1) * period;
}

void Opl2Timers::Timer::Start(Nanoseconds now, bool start) {
    // A start bit written to a running timer leaves its phase alone.
    if (start && !running) nextOverflow = now + Period();
    running = start;
}

void Opl2Timers::Advance(Nanoseconds now) {
    for (Timer& t : timers_) t.Advance(now);
}

void Opl2Timers::Write(Nanoseconds now, std::uint8_t reg, const Opl2RegisterFile& regs) {
    // Overflows up to now are settled under the old preset and masks before either changes.
    Advance(now);
    Timer& t1 = timers_[0];
    Timer& t2 = timers_[1];
    switch (reg) {
        case Regs::kTimer1Preset: t1.preset = Extract(regs, Regs::Timer1Preset()); break;
        case Regs::kTimer2Preset: t2.preset = Extract(regs, Regs::Timer2Preset()); break;
        case Regs::kTimerControl:
            if (Extract(regs, Regs::IrqReset())) {
                t1.expired = t2.expired = false;
                break;
            }
            t1.masked = Extract(regs, Regs::Timer1Masked());
            t2.masked = Extract(regs, Regs::Timer2Masked());
            if (t1.masked) t1.expired = false;
            if (t2.masked) t2.expired = false;
            t1.Start(now, Extract(regs, Regs::Timer1Start()));
            t2.Start(now, Extract(regs, Regs::Timer2Start()));
            break;
        default: break;
    }
}

std::uint8_t Opl2Timers::Status(Nanoseconds now) {
    Advance(now);
    // Reading leaves both flags set; only a control write clears them.
    const std::uint8_t flags = (timers_[0].expired ? kTimer1Expired : 0) |
                               (timers_[1].expired ? kTimer2Expired : 0);
    return static_cast<std::uint8_t>((flags ? kIrq | flags : 0) | Opl2::kStatusIdle);
}

}  // namespace sim
