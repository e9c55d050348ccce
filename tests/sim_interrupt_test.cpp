// Timer tick, the interrupt flag, handlers, vectors and DOS services.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "sim/pic_timer/timer_tick.h"
#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::FarPtr;
using sim::kMillisecond;
using sim::Machine;

// Runs a simulated machine on a virtual clock and checks what its interrupt handlers see. A test
// installs a callback at a far address, points a vector at it and then moves the clock with Spend;
// ticks that fall due run the callback from inside that call, or from SetInterruptFlag when they
// were held. Handler time is added to the clock, so Now can end up later than the time spent. The
// last tests cover the vector table, DOS services and the sound chip's ports.
constexpr FarPtr kHandler{0x0200, Machine::kProgramSegment};
const Nanoseconds kFirstTick = sim::timer::TickTime(1);

// A machine whose 1Ch handler records when it runs and with which flag.
struct TickRecorder {
    Machine m{Quiet(false)};
    std::vector<Nanoseconds> at;
    std::vector<bool> flag;
    TickRecorder() {
        // The callback captures this, so a recorder must stay where it was built: a copy would
        // still record into the old one.
        m.InstallCode(kHandler, [this](sim::InterruptFrame&) {
            at.push_back(m.Now());
            flag.push_back(m.InterruptFlag());
        });
        m.SetVector(0x1C, kHandler);
    }
};

TEST(Timer, TicksAt18Point2HzRunTheHandlerWithInterruptsOff) {
    TickRecorder r;
    r.m.Spend(10 * sim::kSecond);
    EXPECT_EQ(r.m.TicksDelivered(), 182u);  // 10 s x 18.2065 Hz
    ASSERT_EQ(r.at.size(), 182u);
    EXPECT_EQ(r.at[0], kFirstTick + Machine::kTimerServiceTime);
    // Tick 182 is due at 182 / 18.2065 Hz, about 9.996 s, just inside the 10 s.
    EXPECT_EQ(r.at[181], sim::timer::TickTime(182) + Machine::kTimerServiceTime);
    EXPECT_EQ(r.flag, std::vector<bool>(182, false));
    EXPECT_TRUE(r.m.InterruptFlag());
}

TEST(Timer, TickHeldWhileTheFlagIsClearIsServedOnceWhenItIsSet) {
    TickRecorder r;
    r.m.SetInterruptFlag(false);
    r.m.Spend(kFirstTick + 20 * kMillisecond);
    EXPECT_TRUE(r.at.empty());
    const Nanoseconds enabledAt = r.m.Now();
    // Setting the flag serves the held tick at once, with no Spend in between.
    r.m.SetInterruptFlag(true);
    ASSERT_EQ(r.at.size(), 1u);
    EXPECT_EQ(r.at[0], enabledAt + Machine::kTimerServiceTime);
    r.m.Spend(30 * kMillisecond);  // to just before tick 2
    EXPECT_EQ(r.m.TicksDelivered(), 1u);

    // Several ticks held are all served, none lost.
    r.m.SetInterruptFlag(false);
    r.m.Spend(200 * kMillisecond);
    r.m.SetInterruptFlag(true);
    // The clock goes from about 105 to 305 ms, passing ticks 2 to 5 (110, 165, 220 and 275 ms);
    // with tick 1 that makes five.
    EXPECT_EQ(r.m.TicksDelivered(), 5u);
}

TEST(Timer, HandlerPortAccessesCostTimeAndAThrowingHandlerLeavesTheMachineWhole) {
    Machine m(Quiet(false));
    int runs = 0;
    m.InstallCode(kHandler, [&](sim::InterruptFrame&) {
        ++runs;
        for (int i = 0; i < 10; ++i) m.In(kStatusPort);
        if (runs == 1) throw std::runtime_error("end of program");
    });
    m.SetVector(0x1C, kHandler);
    EXPECT_THROW(m.Spend(kFirstTick + kMillisecond), std::runtime_error);
    // The throw leaves Spend early, so the rest of the extra millisecond is never added.
    EXPECT_EQ(m.Now(), kFirstTick + Machine::kTimerServiceTime + 10 * Machine::kPortAccessTime);
    EXPECT_TRUE(m.InterruptFlag());
    m.Spend(60 * kMillisecond);
    EXPECT_EQ(runs, 2);
}

TEST(Timer, VectorWithoutProgramCodeDoesNothing) {
    Machine m(Quiet(false));
    m.Spend(sim::kSecond);
    EXPECT_EQ(m.TicksDelivered(), 18u);
    // Service time is charged for a tick even when its vector leads to no installed code.
    EXPECT_EQ(m.Now(), sim::kSecond + 18 * Machine::kTimerServiceTime);
}

TEST(Vectors, PowerOnValuesAreDistinctAndSetGetRoundTrip) {
    Machine m(Quiet(false));
    std::set<std::pair<int, int>> seen;
    for (int v = 0; v < 256; ++v) {
        const FarPtr p = m.GetVector(static_cast<std::uint8_t>(v));
        EXPECT_EQ(p, m.VectorAtPowerOn(static_cast<std::uint8_t>(v)));
        EXPECT_NE(p.segment, Machine::kProgramSegment);
        seen.insert({p.segment, p.offset});
    }
    EXPECT_EQ(seen.size(), 256u);
    m.SetVector(0x23, kHandler);
    EXPECT_EQ(m.GetVector(0x23), kHandler);
    EXPECT_NE(m.VectorAtPowerOn(0x23), kHandler);
}

TEST(Vectors, RaisedExceptionRunsItsHandlerWithTheFaultAddress) {
    Machine m(Quiet(false));
    FarPtr seen;
    // Starts as true so that a handler that never ran fails the check below.
    bool flag = true;
    m.InstallCode(kHandler, [&](sim::InterruptFrame& f) {
        seen = f.returnAddress;
        flag = m.InterruptFlag();
    });
    m.SetVector(0x00, kHandler);
    m.RaiseException(0x00, {0x1234, Machine::kProgramSegment + 2});
    EXPECT_EQ(seen, (FarPtr{0x1234, Machine::kProgramSegment + 2}));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(m.InterruptFlag());
}

TEST(Dos, CommandTailOutputAndExit) {
    Machine::Options o = Quiet(false);
    o.commandTail = " /#";
    Machine m(o);
    EXPECT_EQ(m.CommandTail(), " /#");
    for (char c : std::string("Runtime error 200\r\n")) m.DosWriteChar(c);
    EXPECT_EQ(m.DosOutput(), "Runtime error 200\r\n");
    EXPECT_FALSE(m.Exited());
    m.Exit(200);
    EXPECT_TRUE(m.Exited());
    EXPECT_EQ(m.ExitCode(), 200);
    EXPECT_EQ(m.StackBytes(), 16384);
}

TEST(Opl, PortsReachTheChipAtTheirTime) {
    Machine m(Quiet(false));
    m.Spend(5 * kMillisecond);
    m.Out(0x388, 0xB0);
    const Nanoseconds dataAt = m.Now();
    m.Out(0x389, 0x31);
    EXPECT_EQ(m.Opl().Register(0xB0), 0x31);
    ASSERT_FALSE(m.Opl().Log().empty());
    // The log must carry the clock as it stood just before the data write, not the time of the
    // index write.
    EXPECT_EQ(m.Opl().Log().back().time, dataAt);
    EXPECT_EQ(m.In(0x388) & 0xE0, 0x00);  // no timer running
}

}  // namespace
