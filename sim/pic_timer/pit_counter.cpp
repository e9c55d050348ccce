/*
 * Derives everything from the clock at which the count was loaded: no counter is stepped, and
 * count, status and tick times are computed from the time asked for. A control word only records
 * the access and mode, while the old run goes on; the last byte of the following count replaces
 * run_ as a whole. Latches hold a value until it is read.
 */
#include "pit_counter.h"

#include <algorithm>

#include "timer_tick.h"

namespace sim {
namespace {

namespace pit = formats::pit;

std::uint8_t LowByte(std::uint16_t v) { return static_cast<std::uint8_t>(v); }
std::uint8_t HighByte(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

}  // namespace

std::int64_t PitCounter::Phase(Nanoseconds now) const {
    const std::int64_t clocks = timer::ClockAt(now) - run_.at;
    return clocks < 0 ? 0 : clocks % run_.count;  // before the load clock: as loaded
}

std::uint16_t PitCounter::CountAt(Nanoseconds now) const {
    const std::int64_t phase = Phase(now);
    // Runs from the count down to 1; a full count of 65536 reads as 0 in 16 bits.
    if (pit::EffectiveMode(run_.mode) != pit::kSquareWave) return static_cast<std::uint16_t>(run_.count - phase);
    // Mode 3: down by 2 from the count, twice a period (1 is no mode-3 count).
    const std::int64_t even = std::max<std::int64_t>(run_.count & ~std::int64_t{1}, 2);
    // For count 5, even is 4 and phases 0 to 4 read 4, 2, 4, 2, 4. The minimum of 2 above keeps
    // even / 2 from being zero.
    return static_cast<std::uint16_t>(even - 2 * (phase % (even / 2)));
}

std::uint8_t PitCounter::StatusAt(Nanoseconds now) const {
    const std::int64_t phase = Phase(now);
    // An odd count gives the extra clock to the high half: 5 is high for 3 clocks and low for 2.
    const bool out = pit::EffectiveMode(run_.mode) == pit::kSquareWave
                         ? phase < (run_.count + 1) / 2  // high the first half
                         : phase != run_.count - 1;      // low the clock before the reload
    const bool nullCount = countWaiting_ || timer::ClockAt(now) < run_.at;
    return static_cast<std::uint8_t>(pit::StatusOut().Bits(out) | pit::StatusNullCount().Bits(nullCount) |
                                     pit::StatusControl().Bits(control_));
}

std::uint8_t PitCounter::Read(Nanoseconds now) {
    // A latched status goes out before any count byte and leaves the low/high order untouched.
    if (latchedStatus_) {
        const std::uint8_t status = *latchedStatus_;
        latchedStatus_.reset();
        return status;
    }
    const std::uint16_t count = latchedCount_ ? *latchedCount_ : CountAt(now);
    switch (pit::Access().Get(control_)) {
        case pit::kLowByte: latchedCount_.reset(); return LowByte(count);
        case pit::kHighByte: latchedCount_.reset(); return HighByte(count);
        default:
            // The flag is flipped first, so true here means this is the low byte. A latched count
            // is kept until its high byte has been read, so both halves come from the same moment.
            readHigh_ = !readHigh_;
            if (readHigh_) return LowByte(count);
            latchedCount_.reset();
            return HighByte(count);
    }
}

void PitCounter::WriteControl(Nanoseconds now, std::uint8_t value) {
    const std::uint8_t select = pit::CounterSelect().Get(value);
    if (select == pit::kReadBackSelect) {
        if (!pit::ReadBackCounter0().Get(value)) return;
        // The two latch bits are active low, and a latch not yet read is not overwritten by a
        // second command.
        if (!pit::NoCountLatch().Get(value) && !latchedCount_) latchedCount_ = CountAt(now);
        if (!pit::NoStatusLatch().Get(value) && !latchedStatus_) latchedStatus_ = StatusAt(now);
        return;
    }
    if (select != 0) return;  // counters 1 and 2
    if (pit::Access().Get(value) == pit::kLatchCommand) {
        if (!latchedCount_) latchedCount_ = CountAt(now);
        return;
    }
    control_ = pit::StatusControl().Get(value);
    countWaiting_ = true;
    // The byte order starts over, so a half-finished count or read does not carry into the new
    // access mode.
    writeHigh_ = false;
    readHigh_ = false;
}

bool PitCounter::WriteCount(Nanoseconds now, std::uint8_t value) {
    std::uint16_t count = 0;
    switch (pit::Access().Get(control_)) {
        case pit::kLowByte: count = value; break;
        case pit::kHighByte: count = static_cast<std::uint16_t>(value << 8); break;
        default:
            writeHigh_ = !writeHigh_;
            if (writeHigh_) {
                lowByte_ = value;
                return false;
            }
            count = static_cast<std::uint16_t>(value << 8 | lowByte_);
            break;
    }
    // Bytes 34h then 12h give 1234h, and a written 0 means 65536. The load falls on the next input
    // clock, so until then Phase reports 0 and the status shows a null count.
    run_ = {pit::Mode().Get(control_), count == 0 ? pit::kFullCount : count, timer::ClockAt(now) + 1};
    countWaiting_ = false;
    return true;
}

Nanoseconds PitCounter::RiseTime(std::uint64_t n) const {
    // A count of 1000 loaded at clock 11 rises at clocks 1011, 2011 and so on, where the phase is
    // back at 0.
    return timer::ClockTime(run_.at + static_cast<std::int64_t>(n) * run_.count);
}

}  // namespace sim
