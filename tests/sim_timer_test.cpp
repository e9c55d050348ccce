// Timer counter 0 through its ports: the count and status in each mode, the
// latch, and the ticks following the count a program loads.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "formats/pit_registers.h"
#include "sim/pic_timer/timer_tick.h"
#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::kMillisecond;
using sim::Machine;
using sim::timer::ClockAt;
using sim::timer::ClockTime;
namespace pit = formats::pit;

TEST(TimerCounter, StatusGivesTheModeAndTheCountFallsByItsStep) {
    struct Case {
        std::optional<std::uint8_t> control;  // none: as at power-on
        std::uint8_t mode;
        std::uint16_t countsPerClock;
    };
    for (const Case c : {Case{std::nullopt, 3, 2}, Case{0x34, 2, 1}, Case{0x3C, 6, 1}, Case{0x3E, 7, 2}}) {
        SCOPED_TRACE(c.mode);
        Machine m(Quiet(false));
        m.Spend(3 * kMillisecond);
        if (c.control) SetTimer(m, *c.control);
        m.Spend(kMillisecond);
        const std::uint8_t status = TimerStatus(m);
        EXPECT_EQ(pit::Mode().Get(status), c.mode);
        EXPECT_EQ(pit::Access().Get(status), pit::kLowThenHigh);
        EXPECT_EQ(pit::StatusNullCount().Get(status), 0);
        // Across a half period of mode 3 (27.5 ms) and within one of mode 2.
        const Nanoseconds first = m.Now();
        const std::uint16_t before = LatchedCount(m);
        m.Spend(40 * kMillisecond);
        const Nanoseconds second = m.Now();
        const std::uint16_t after = LatchedCount(m);
        EXPECT_EQ(static_cast<std::uint16_t>(before - after),
                  static_cast<std::uint16_t>(c.countsPerClock * (ClockAt(second) - ClockAt(first))));
    }
}

TEST(TimerCounter, LatchedCountHoldsUntilReadAndLatchingLeavesTheTicksAlone) {
    Machine m(Quiet(false));
    m.Spend(10 * kMillisecond);
    const Nanoseconds latchedAt = m.Now();
    m.Out(kTimerControl, pit::kLatchCounter0);
    m.Out(kTimerControl, pit::kLatchCounter0);  // ignored: one is held
    m.Spend(10 * kMillisecond);
    const std::uint8_t low = m.In(kTimerCounter0);
    const auto count = static_cast<std::uint16_t>(m.In(kTimerCounter0) << 8 | low);
    // Mode 3 from power-on: from 65536 down by 2, twice every 65536 clocks.
    EXPECT_EQ(count, static_cast<std::uint16_t>(65536 - 2 * (ClockAt(latchedAt) % 32768)));
    EXPECT_NE(LatchedCount(m), count);  // the next latch is of the count now

    for (int i = 0; i < 20; ++i) TimerStatus(m);
    SpendUntil(m, sim::timer::TickTime(1) - 1);
    EXPECT_EQ(m.TicksDelivered(), 0u);
    m.Spend(1);
    EXPECT_EQ(m.TicksDelivered(), 1u);
}

TEST(TimerCounter, TicksFollowTheCountLoadedAfterItsControlWord) {
    constexpr sim::FarPtr kHandler{0x0200, Machine::kProgramSegment};
    Machine m(Quiet(false));
    std::vector<Nanoseconds> ticks;
    m.InstallCode(kHandler, [&](sim::InterruptFrame&) { ticks.push_back(m.Now() - Machine::kTimerServiceTime); });
    m.SetVector(0x1C, kHandler);

    // The control word alone: the count waits, the old one runs on.
    m.Spend(10 * kMillisecond);
    m.Out(kTimerControl, 0x34);
    const std::uint8_t status = TimerStatus(m);
    EXPECT_EQ(pit::Mode().Get(status), pit::kRateGenerator);
    EXPECT_EQ(pit::StatusNullCount().Get(status), 1);
    m.Spend(50 * kMillisecond);
    ASSERT_EQ(ticks, std::vector<Nanoseconds>{sim::timer::TickTime(1)});

    // Count 8000h, loaded on the clock after its high byte: twice the rate.
    m.Out(kTimerCounter0, 0x00);
    const std::int64_t loadClock = ClockAt(m.Now()) + 1;
    m.Out(kTimerCounter0, 0x80);
    const Nanoseconds end = m.Now() + sim::kSecond;
    SpendUntil(m, end);
    std::vector<Nanoseconds> expected{sim::timer::TickTime(1)};
    for (std::int64_t k = 1; ClockTime(loadClock + k * 0x8000) <= end; ++k) {
        expected.push_back(ClockTime(loadClock + k * 0x8000));
    }
    EXPECT_EQ(expected.size(), 1u + 36u);  // 36.4 a second
    EXPECT_EQ(ticks, expected);
}

}  // namespace
