// The run time on the simulated PC: the vectors and the exit procedures on
// every way out, the handlers it installs, run-time errors, the stack check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/hsc_layout.h"
#include "platform/console.h"
#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/runtime.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"

namespace {

using platform::sim_target::RunOnMachine;

sim::Machine::Options Quiet() {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    return options;
}

void ExpectAllVectorsAsAtPowerOn(const sim::Machine& machine) {
    for (int v = 0; v < 256; ++v) {
        const auto vector = static_cast<std::uint8_t>(v);
        EXPECT_EQ(const_cast<sim::Machine&>(machine).GetVector(vector), machine.VectorAtPowerOn(vector))
            << "vector " << std::hex << v;
    }
}

// A minimal module: one silent pattern, so that the music can be started.
std::vector<std::uint8_t> SilentModule() {
    std::vector<std::uint8_t> module(formats::hsc::ModuleBytes(1), 0);
    module[formats::hsc::kOrderOffset] = 0;                          // position 0: pattern 0
    module[formats::hsc::kOrderOffset + 1] = formats::hsc::kEndMark;
    return module;
}
std::vector<std::uint8_t> silentModule = SilentModule();

std::vector<int> exitOrder;

// A program that plays music starts up as the intro does: the music's
// start-up registers its stop as an exit procedure.
platform::Program WithMusic(platform::Procedure main) {
    return {.startup = platform::MusicStartup, .main = main};
}

void ProgramThatReturns() { platform::StartMusic(hw::FarAddress(silentModule)); }

void ProgramThatWaitsAndWrites() {
    platform::StartMusic(hw::FarAddress(silentModule));
    for (;;) {
        platform::WaitMilliseconds(100);
        platform::ConWrite('.');
    }
}

void ProgramWithDivideError() {
    platform::StartMusic(hw::FarAddress(silentModule));
    platform::sim_target::CurrentMachine().RaiseException(0x00, {0x1234, sim::Machine::kProgramSegment + 2});
}

TEST(RunTime, EveryWayOutRestoresVectorsAndStopsTheMusic) {
    struct Case {
        const char* name;
        void (*program)();
        bool ctrlBreak;
        std::uint8_t exitCode;
        std::string dosOutput;
    };
    const Case cases[] = {
        {"normal end", ProgramThatReturns, false, 0, ""},
        {"Ctrl-Break during a wait", ProgramThatWaitsAndWrites, true, 255, ""},
        {"divide error", ProgramWithDivideError, false, 200, "Runtime error 200 at 0002:1234.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Machine machine(Quiet());
        if (c.ctrlBreak) machine.ScheduleCtrlBreak(250 * sim::kMillisecond);
        EXPECT_EQ(RunOnMachine(machine, WithMusic(c.program)), c.exitCode);
        EXPECT_TRUE(machine.Exited());
        EXPECT_EQ(machine.ExitCode(), c.exitCode);
        EXPECT_EQ(machine.DosOutput(), c.dosOutput);
        ExpectAllVectorsAsAtPowerOn(machine);
        EXPECT_TRUE(machine.Opl().Silent());
        EXPECT_TRUE(machine.InterruptFlag());
    }
}

TEST(RunTime, CtrlBreakShowsCaretCAtTheNextWrite) {
    sim::Machine machine(Quiet());
    machine.ScheduleCtrlBreak(250 * sim::kMillisecond);
    EXPECT_EQ(RunOnMachine(machine, WithMusic(ProgramThatWaitsAndWrites)), 255);
    // Dots at 100 and 200 ms; the break falls at 250 ms and is acted on at
    // the end of the write at 300 ms: the third dot, then ^C and a line end.
    const auto text = machine.TextMemory();
    const int cell = 2 * (machine.CursorRow() - 1) * 80;  // start of the row above the cursor
    std::string row;
    for (int i = 0; i < 80; ++i) row += static_cast<char>(text[cell + 2 * i]);
    EXPECT_NE(row.find("...^C"), std::string::npos) << row;
    EXPECT_EQ(machine.CursorColumn(), 0);
    EXPECT_EQ(machine.KeysWaiting(), 0);
}

void ExitProcedureA() { exitOrder.push_back(1); }
void ExitProcedureB() {
    exitOrder.push_back(2);
    platform::Halt(7);  // a Halt inside an exit procedure goes on with the rest
}
void ProgramWithExitProcedures() {
    platform::AddExitProcedure(ExitProcedureA);
    platform::AddExitProcedure(ExitProcedureB);
}

std::vector<int> startOrder;
void StartupWithExitProcedure() {
    startOrder.push_back(1);
    platform::AddExitProcedure([] { startOrder.push_back(-1); });
}
void ProgramAfterStartup() {
    startOrder.push_back(2);
    platform::AddExitProcedure([] { startOrder.push_back(-2); });
}

TEST(RunTime, StartupRunsBeforeTheProgramAndItsExitProcedureLast) {
    startOrder.clear();
    sim::Machine machine(Quiet());
    EXPECT_EQ(RunOnMachine(machine, {.startup = StartupWithExitProcedure, .main = ProgramAfterStartup}), 0);
    EXPECT_EQ(startOrder, (std::vector<int>{1, 2, -2, -1}));
}

TEST(RunTime, ExitProceduresRunOnceLastFirst) {
    exitOrder.clear();
    sim::Machine machine(Quiet());
    EXPECT_EQ(RunOnMachine(machine, {.main = ProgramWithExitProcedures}), 7);
    EXPECT_EQ(exitOrder, (std::vector<int>{2, 1}));
    ExpectAllVectorsAsAtPowerOn(machine);
}

std::uint16_t criticalErrorAx = 0;
void ProgramWithDosInterrupts() {
    auto& machine = platform::sim_target::CurrentMachine();
    // The critical-error handler fails the call and returns to DOS.
    machine.RaiseException(0x24, {0x0010, sim::Machine::kProgramSegment});
    criticalErrorAx = 1;
    machine.RaiseException(0x23, {0x0020, sim::Machine::kProgramSegment});  // Ctrl-C through DOS
}

TEST(RunTime, CtrlCThroughDosEndsWith255AndNoMessage) {
    sim::Machine machine(Quiet());
    criticalErrorAx = 0;
    EXPECT_EQ(RunOnMachine(machine, {.main = ProgramWithDosInterrupts}), 255);
    EXPECT_EQ(criticalErrorAx, 1);  // the critical-error handler returned
    EXPECT_EQ(machine.DosOutput(), "");
    ExpectAllVectorsAsAtPowerOn(machine);
}

void ProgramWithOverlayError() {
    platform::sim_target::CurrentMachine().RaiseException(0x3F, {0xBEEF, sim::Machine::kProgramSegment + 0x10});
}

TEST(RunTime, OverlayInterruptIsRunTimeError208) {
    sim::Machine machine(Quiet());
    EXPECT_EQ(RunOnMachine(machine, {.main = ProgramWithOverlayError}), 208);
    EXPECT_EQ(machine.DosOutput(), "Runtime error 208 at 0010:BEEF.\r\n");
}

void ProgramWithDeepFrame() { platform::CheckStack(4096); }

TEST(RunTime, StackCheckEndsWithError202WhenTheFrameWouldNotFit) {
    sim::Machine::Options small = Quiet();
    small.stackBytes = 2048;
    sim::Machine machine(small);
    EXPECT_EQ(RunOnMachine(machine, {.main = ProgramWithDeepFrame}), 202);
    EXPECT_EQ(machine.DosOutput().rfind("Runtime error 202 at ", 0), 0u) << machine.DosOutput();

    sim::Machine roomy(Quiet());
    EXPECT_EQ(RunOnMachine(roomy, {.main = ProgramWithDeepFrame}), 0);
}

}  // namespace
