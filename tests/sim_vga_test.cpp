// The beam, 3DAh and the DAC as a program sees them through the ports.
#include <gtest/gtest.h>

#include <vector>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::DacColor;
using sim::kMicrosecond;
using sim::Machine;

TEST(VgaTiming, StatusBitsFollowTheBeam) {
    struct Case {
        const char* where;
        int line;
        int dot;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"active, first dot", 10, 5, 0x00},
        {"active, last shown dot", 10, 715, 0x00},
        {"horizontal blanking", 10, 725, 0x01},
        {"end of horizontal blanking", 10, 895, 0x01},
        {"last active line", 399, 100, 0x00},
        {"vertical blanking", 400, 100, 0x01},
        {"just before sync", 411, 890, 0x01},
        {"vertical sync", 412, 10, 0x09},
        {"end of sync", 413, 890, 0x09},
        {"after sync", 414, 10, 0x01},
        {"last line of the frame", 448, 890, 0x01},
    };
    for (const Case& c : cases) {
        Machine m(Quiet(false));
        SpendUntil(m, sim::vga::TimeOfDot(2 * sim::vga::kDotsPerFrame + c.line * 900 + c.dot));
        EXPECT_EQ(m.In(kStatusPort), c.status) << c.where;
    }
}

TEST(VgaTiming, RetraceWaitEndsAtSyncStartAndFramesAre14msApart) {
    Machine m(Quiet(false));
    SpendUntil(m, LineStart(0, 100));
    WaitRetraceByReads(m);
    const Nanoseconds first = m.Now();
    // The first read that sees sync began within one read of it, and ended.
    EXPECT_GE(first - RetraceStart(0), Machine::kPortAccessTime);
    EXPECT_LT(first - RetraceStart(0), 2 * Machine::kPortAccessTime);
    WaitRetraceByReads(m);
    EXPECT_NEAR(static_cast<double>(m.Now() - first), 14'268'061.0, 1000.0);
    EXPECT_EQ(m.FramesCompleted(), 2u);

    // A wait that starts inside sync runs to the next frame's sync.
    Machine inSync(Quiet(false));
    SpendUntil(inSync, RetraceStart(1) + 5 * kMicrosecond);
    WaitRetrace(inSync);
    EXPECT_GE(inSync.Now(), RetraceStart(2) + Machine::kPortAccessTime);
    EXPECT_LT(inSync.Now(), RetraceStart(2) + 2 * Machine::kPortAccessTime);
}

TEST(VgaTiming, SeventyFramesASecond) {
    Machine m(Quiet(false));
    m.Spend(sim::kSecond);
    EXPECT_EQ(m.FramesCompleted(), 70u);  // 70.09 Hz
    m.Spend(99 * sim::kSecond);
    // One frame completes at every start of sync up to now.
    EXPECT_EQ(m.FramesCompleted(), static_cast<std::uint64_t>((sim::vga::DotAt(m.Now()) - sim::vga::kFrameCompleteDot) /
                                                               sim::vga::kDotsPerFrame + 1));
    EXPECT_NEAR(static_cast<double>(m.FramesCompleted()) / (static_cast<double>(m.Now()) / sim::kSecond), 70.09, 0.01);
}

// A program of waits, busy work, DAC writes and interrupt-flag changes,
// with a timer handler that uses the ports and a frame callback that types
// keys: run once with PollWhile and once with the equivalent loop of reads,
// both must see the same values at the same times.
TEST(VgaPoll, SameTimesAndValuesAsTheLoopOfReads) {
    struct Run {
        std::vector<Nanoseconds> times;
        std::vector<int> values;
        std::uint64_t ticks = 0;
        int keys = 0;
    };
    const auto run = [](bool analytic) {
        Machine m(Quiet(false));
        m.InstallCode({0x10, 0x800}, [&m](sim::InterruptFrame&) {
            SetDac(m, 200, {1, 2, 3});
            m.Spend(37 * kMicrosecond);
        });
        m.SetVector(0x1C, {0x10, 0x800});
        m.OnFrame([&m](const sim::Frame& f) {
            if (f.number % 5 == 0) m.ScheduleKey(m.Now(), 0x3920);
        });
        const auto poll = [&](std::uint8_t mask, std::uint8_t equals) -> int {
            if (analytic) return m.PollWhile(kStatusPort, mask, equals);
            while (true) {
                const std::uint8_t v = m.In(kStatusPort);
                if ((v & mask) != equals) return v;
            }
        };
        Run r;
        std::uint32_t seed = 12345;
        const auto next = [&seed](std::uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        const std::uint8_t masks[] = {0x01, 0x08, 0x09};
        while (m.Now() < 400 * sim::kMillisecond) {
            switch (next(6)) {
                case 0: m.Spend(next(40'000)); break;
                case 1: m.SetInterruptFlag(next(3) != 0); break;
                case 2: SetDac(m, 7, {static_cast<std::uint8_t>(next(64)), 0, 0}); break;
                default: {
                    const std::uint8_t mask = masks[next(3)];
                    const std::uint8_t states[] = {0x00, 0x01, 0x09};
                    r.values.push_back(poll(mask, states[next(3)] & mask));
                }
            }
            r.times.push_back(m.Now());
        }
        r.ticks = m.TicksDelivered();
        r.keys = m.KeysWaiting();
        return r;
    };
    const Run loop = run(false);
    const Run analytic = run(true);
    EXPECT_GT(loop.ticks, 3u);
    EXPECT_GT(loop.keys, 3);
    EXPECT_EQ(analytic.times, loop.times);
    EXPECT_EQ(analytic.values, loop.values);
    EXPECT_EQ(analytic.ticks, loop.ticks);
    EXPECT_EQ(analytic.keys, loop.keys);
}

TEST(VgaPoll, TickDuringAPollRunsOnTimeAndThePollGoesOn) {
    Machine m(Quiet(false));
    Nanoseconds handledAt = 0;
    m.InstallCode({0x10, 0x800}, [&](sim::InterruptFrame&) { handledAt = m.Now(); });
    m.SetVector(0x1C, {0x10, 0x800});
    // The wait for the retrace of frame 3 spans the first tick (54.9 ms).
    SpendUntil(m, RetraceStart(2) + 100 * kMicrosecond);
    WaitRetrace(m);
    EXPECT_EQ(m.TicksDelivered(), 1u);
    EXPECT_GE(handledAt, 54'925'402);
    EXPECT_LT(handledAt, 54'925'402 + Machine::kPortAccessTime + Machine::kTimerServiceTime + 1);
    EXPECT_LT(m.Now() - RetraceStart(3), 2 * Machine::kPortAccessTime);
    EXPECT_GT(m.Now() - RetraceStart(3), 0);
}

TEST(VgaPoll, AStatusThatCannotComeIsAHang) {
    Machine m(Quiet(false));
    EXPECT_THROW(m.PollWhile(kStatusPort, 0x04, 0x00), std::runtime_error);
}

TEST(Dac, EntryChangesOnTheThirdWriteAndTheIndexStepsOn) {
    Machine m(Quiet(false));
    m.Out(kDacWriteIndex, 9);
    m.Out(kDacData, 10);
    m.Out(kDacData, 20);
    EXPECT_EQ(m.Dac(9), sim::kDefaultPalette[9]);
    m.Out(kDacData, 0xFF);  // the upper two bits are dropped
    EXPECT_EQ(m.Dac(9), (DacColor{10, 20, 63}));
    m.Out(kDacData, 1);
    m.Out(kDacData, 2);
    m.Out(kDacData, 3);
    EXPECT_EQ(m.Dac(10), (DacColor{1, 2, 3}));
    // A new index starts the sequence again.
    m.Out(kDacWriteIndex, 255);
    m.Out(kDacData, 4);
    m.Out(kDacWriteIndex, 255);
    m.Out(kDacData, 5);
    m.Out(kDacData, 6);
    m.Out(kDacData, 7);
    EXPECT_EQ(m.Dac(255), (DacColor{5, 6, 7}));
    // Past entry 255 the index wraps to 0.
    SetDac(m, 0, {0, 0, 0});
    m.Out(kDacData, 8);
    m.Out(kDacData, 8);
    m.Out(kDacData, 8);
    EXPECT_EQ(m.Dac(1), (DacColor{8, 8, 8}));
}

TEST(Dac, ReadsGiveTheEntryComponentByComponentAndStepOn) {
    Machine m(Quiet(false));
    SetDac(m, 40, {11, 22, 33});
    SetDac(m, 41, {44, 55, 63});
    m.Out(kDacReadIndex, 40);
    std::vector<int> read;
    for (int i = 0; i < 6; ++i) read.push_back(m.In(kDacData));
    EXPECT_EQ(read, (std::vector<int>{11, 22, 33, 44, 55, 63}));
    EXPECT_EQ(m.In(kDacReadIndex) & 0x03, 0x03);
    m.Out(kDacWriteIndex, 5);
    EXPECT_EQ(m.In(kDacReadIndex) & 0x03, 0x00);
    EXPECT_EQ(m.In(kDacWriteIndex), 5);
}

// The raster-bar pattern: after the retrace, for each line, write the index
// and two components, wait for the end of the next active line, write the
// third. The entry changes in the blanking after scan line n, so scan line
// n + 1 onward shows table line n; scan line 0 still shows what the entry
// held before.
TEST(Dac, ColourWrittenInTheBlankingAfterLineNShowsFromLineNPlusOne) {
    for (const bool render : {true, false}) {
        Machine m(Quiet(render));
        FillText(m, 0xDB, 0x07);  // full blocks in colour 7 on every row
        std::vector<sim::Frame> frames;
        m.OnFrame([&](const sim::Frame& f) { frames.push_back(f); });
        const auto tableColor = [](int n) {
            return DacColor{static_cast<std::uint8_t>(n % 64), static_cast<std::uint8_t>(63 - n % 64),
                            static_cast<std::uint8_t>(n / 64)};
        };
        WaitRetrace(m);
        const DacColor before = m.Dac(7);
        for (int n = 0; n < 350; ++n) {
            const DacColor c = tableColor(n);
            m.Out(kDacWriteIndex, 7);
            m.Out(kDacData, c.Red);
            m.Out(kDacData, c.Green);
            m.PollWhile(kStatusPort, kBlankBit, kBlankBit);
            m.PollWhile(kStatusPort, kBlankBit, 0);
            m.Out(kDacData, c.Blue);
        }
        WaitRetrace(m);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(m.LineColor(0, 7), before);
        for (int y : {1, 2, 100, 349, 350}) EXPECT_EQ(m.LineColor(y, 7), tableColor(y - 1)) << y;
        EXPECT_EQ(m.LineColor(399, 7), tableColor(349));
        EXPECT_EQ(m.LineColor(200, 0), sim::kDefaultPalette[0]);  // other entries untouched
        if (!render) continue;
        const sim::Frame& f = frames[1];
        EXPECT_EQ(f.At(3, 0), Shown(before));
        for (int y : {1, 17, 200, 350}) {
            EXPECT_EQ(f.At(3, y), Shown(tableColor(y - 1))) << y;
            EXPECT_EQ(f.At(717, y), Shown(tableColor(y - 1))) << y;
        }
    }
}

}  // namespace
