// The intro ended early, whenever and however: Ctrl-Break in each stage of a
// run and at 200 moments spread over one, and a run-time error. DOS must get
// its machine back every time: vectors, a silent chip, interrupts on, and a
// screen it can use (mode 3, standard palette, cursor on).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "intro/data.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "tests/handed_back.h"

namespace {

using platform::sim_target::RunOnMachine;
using intro_test::ExpectDosGetsItsMachineBack;

constexpr double kKeyAt = 2.0;  // ends the raster bars

sim::Nanoseconds At(double seconds) { return static_cast<sim::Nanoseconds>(seconds * sim::kSecond); }

sim::Machine::Options Quiet() {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    return options;
}

struct Ending {
    std::uint8_t exitCode = 0;
    double seconds = 0;
};

Ending RunWithBreakAt(sim::Machine& machine, double breakAt) {
    machine.ScheduleKey(At(kKeyAt), 0x3920);  // space
    if (breakAt >= 0) machine.ScheduleCtrlBreak(At(breakAt));
    const std::uint8_t code = RunOnMachine(machine, intro::BuiltInIntro());
    return {code, static_cast<double>(machine.Now()) / sim::kSecond};
}

std::string RowText(std::span<const std::uint8_t> text, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(text[2 * (row * 80 + c)]);
    return s;
}

TEST(EarlyEnd, CtrlBreakInEachStageHandsBackAUsableScreen) {
    // With the key at 2 s: first fade 0-0.9 s, bars to 2 s, pause, wipe
    // 2.5-3.7 s, credit line to about 5.9 s, pause, last fade to about 7.3 s.
    const struct {
        const char* stage;
        double breakAt;
    } cases[] = {
        {"first fade", 0.4}, {"raster bars", 1.5},  {"pause after the bars", 2.2}, {"closing wipe", 3.0},
        {"credit line", 4.5}, {"pause after the credit line", 6.1}, {"last fade", 6.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        sim::Machine machine(Quiet());
        const Ending end = RunWithBreakAt(machine, c.breakAt);
        EXPECT_EQ(end.exitCode, 255);
        ExpectDosGetsItsMachineBack(machine);
    }
}

TEST(EarlyEnd, CtrlBreakAnywhereInARun) {
    sim::Machine reference(Quiet());
    const double runEnd = RunWithBreakAt(reference, -1).seconds;

    // Ctrl-Break ends the intro with 255 unless it falls where nobody acts on
    // it: after the console's last look at exit, while the 19 vectors are
    // put back (under a millisecond). One before the console has hooked
    // vector 1Bh (at start-up) leaves its zero key word, which the bars read
    // as Ctrl-Break.
    constexpr double kExitWindow = 0.001;
    constexpr int kBreaks = 200;
    int ended255 = 0, ended0 = 0;
    for (int i = 0; i < kBreaks; ++i) {
        const double breakAt = (runEnd + 0.2) * i / (kBreaks - 1);
        SCOPED_TRACE("Ctrl-Break at " + std::to_string(breakAt) + " s");
        sim::Machine machine(Quiet());
        const Ending end = RunWithBreakAt(machine, breakAt);
        const bool unheard = breakAt > runEnd - kExitWindow;
        if (unheard) {
            EXPECT_TRUE(end.exitCode == 0 || end.exitCode == 255) << int{end.exitCode};
        } else {
            EXPECT_EQ(end.exitCode, 255);
        }
        ended255 += end.exitCode == 255;
        ended0 += end.exitCode == 0;
        ExpectDosGetsItsMachineBack(machine);
        if (::testing::Test::HasFailure()) break;
    }
    std::printf("Ctrl-Break at %d moments of a %.2f s run: %d ended with 255, %d with 0\n", kBreaks, runEnd,
                ended255, ended0);
}

TEST(EarlyEnd, RunTimeErrorLineStandsOnTheHandedBackScreen) {
    // A stack too small for the raster bars' frame but big enough for the
    // fade: the stack check stops the intro with the bars' screen set up.
    sim::Machine::Options options = Quiet();
    options.stackBytes = 2200;
    sim::Machine machine(options);
    const Ending end = RunWithBreakAt(machine, -1);
    ASSERT_EQ(end.exitCode, 202) << machine.DosOutput();
    ExpectDosGetsItsMachineBack(machine);
    EXPECT_EQ(machine.DosOutput().rfind("Runtime error 202 at ", 0), 0u) << machine.DosOutput();
    // Mode 3 cleared the page first; the line is on its top row, the cursor
    // below it.
    EXPECT_EQ(RowText(machine.TextMemory(), 0).rfind("Runtime error 202 at ", 0), 0u)
        << RowText(machine.TextMemory(), 0);
    EXPECT_EQ(machine.CursorRow(), 1);
    EXPECT_EQ(machine.CursorColumn(), 0);
}

}  // namespace
