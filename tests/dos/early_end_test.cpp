// Ctrl-Break in each stage of INTRO.EXE in DOSBox against the same intro on
// the simulated PC, broken at the same tick: the text page, the cursor and
// the DAC that DOS gets back must be the same on both.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>

#include "intro/data.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "tests/dos/dos_test_support.h"

namespace dostest {
namespace {

constexpr int kDacEntries = 256;
constexpr std::size_t kDacBytes = 3 * kDacEntries;
constexpr std::uint8_t kExitBreak = 255;

// The screen as the intro handed it back: what SCREEN.COM writes.
struct HandedBackScreen {
    std::string page;  // characters and attributes, row by row
    int cursorColumn = 0;
    int cursorRow = 0;
    std::array<std::uint8_t, kDacBytes> dac{};
};

HandedBackScreen FromScreenCopy(const std::string& bytes) {
    HandedBackScreen screen;
    screen.page = bytes.substr(0, kPageBytes);
    screen.cursorColumn = static_cast<unsigned char>(bytes[kPageBytes]);
    screen.cursorRow = static_cast<unsigned char>(bytes[kPageBytes + 1]);
    for (std::size_t i = 0; i < kDacBytes; ++i) screen.dac[i] = static_cast<std::uint8_t>(bytes[kPageBytes + 2 + i]);
    return screen;
}

HandedBackScreen FromMachine(const sim::Machine& machine) {
    HandedBackScreen screen;
    const auto text = machine.TextMemory();
    screen.page.assign(text.begin(), text.begin() + kPageBytes);
    screen.cursorColumn = machine.CursorColumn();
    screen.cursorRow = machine.CursorRow();
    for (int entry = 0; entry < kDacEntries; ++entry) {
        const sim::DacColor colour = machine.Dac(static_cast<std::uint8_t>(entry));
        screen.dac[3 * entry] = colour.Red;
        screen.dac[3 * entry + 1] = colour.Green;
        screen.dac[3 * entry + 2] = colour.Blue;
    }
    return screen;
}

std::string RowCharacters(const HandedBackScreen& screen, int row) {
    std::string characters;
    for (int column = 0; column < kColumns; ++column) characters += screen.page[2 * (row * kColumns + column)];
    return characters;
}

// Two hexadecimal digits a cell.
std::string RowAttributes(const HandedBackScreen& screen, int row) {
    std::string attributes;
    for (int column = 0; column < kColumns; ++column) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(screen.page[2 * (row * kColumns + column) + 1]));
        attributes += hex;
    }
    return attributes;
}

std::string DacEntry(const HandedBackScreen& screen, int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", screen.dac[3 * entry], screen.dac[3 * entry + 1],
                  screen.dac[3 * entry + 2]);
    return text;
}

void ExpectSameScreen(const HandedBackScreen& dosbox, const HandedBackScreen& simulated) {
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(RowCharacters(dosbox, row), RowCharacters(simulated, row)) << "characters of row " << row + 1;
        EXPECT_EQ(RowAttributes(dosbox, row), RowAttributes(simulated, row)) << "attributes of row " << row + 1;
    }
    EXPECT_EQ(dosbox.cursorColumn, simulated.cursorColumn) << "cursor column (0-based)";
    EXPECT_EQ(dosbox.cursorRow, simulated.cursorRow) << "cursor row (0-based)";
    std::string differing;
    for (int entry = 0; entry < kDacEntries; ++entry) {
        if (DacEntry(dosbox, entry) != DacEntry(simulated, entry)) {
            differing += "\n  entry " + std::to_string(entry) + ": DOSBox " + DacEntry(dosbox, entry) +
                         ", simulated " + DacEntry(simulated, entry);
        }
    }
    EXPECT_TRUE(differing.empty()) << "DAC entries that differ:" << differing;
}

struct BreakCase {
    const char* name;
    int tick;            // TICKS.COM's tick of the Ctrl-Break
    bool keyTypedAhead;  // a key waiting at the start ends the bars as they begin
};

void PrintTo(const BreakCase& param, std::ostream* out) { *out << param.name << " at tick " << param.tick; }

// The simulated intro with the same key and Ctrl-Break: its ticks come at
// whole ticks from power-on, where its program starts, and TICKS.COM's Nth
// tick is INTRO.EXE's Nth too (it started a fraction of a tick before).
HandedBackScreen SimulatedBreak(const BreakCase& param) {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    sim::Machine machine(options);
    constexpr std::uint16_t kTypedX = 0x0078;  // as KEY.COM stores it: scan code 0
    if (param.keyTypedAhead) machine.ScheduleKey(0, kTypedX);
    constexpr sim::Nanoseconds kAfterTheTick = sim::kMillisecond;
    const auto tick = static_cast<sim::Nanoseconds>(param.tick * kTickSeconds * sim::kSecond);
    machine.ScheduleCtrlBreak(tick + kAfterTheTick);
    EXPECT_EQ(platform::sim_target::RunOnMachine(machine, intro::BuiltInIntro()), kExitBreak) << "simulated exit code";
    return FromMachine(machine);
}

class CtrlBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(CtrlBreak, HandsBackTheScreenOfTheSimulatedPc) {
    const BreakCase& param = GetParam();
    DosBoxSetup setup;
    setup.programs = {IntroExe(), Helper("KEY.COM"), Helper("TICKS.COM"), Helper("SCREEN.COM")};
    // cls: a known DOS screen to start from (every early end sets mode 3
    // again, which clears it).
    setup.batch = {"cls"};
    if (param.keyTypedAhead) setup.batch.push_back("KEY x");
    setup.batch.push_back("TICKS " + std::to_string(param.tick) + " B");
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    setup.batch.push_back("SCREEN > SCREEN.BIN");
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    dosbox.Start();
    ASSERT_TRUE(dosbox.WaitForExit(kRunTimeout)) << "DOSBox did not end\n" << dosbox.Log();

    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), kExitBreak);
    const auto bytes = dosbox.DriveFile("SCREEN.BIN");
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), kPageBytes + 2 + kDacBytes);

    ExpectSameScreen(FromScreenCopy(*bytes), SimulatedBreak(param));
}

// Without a key the bars run on; with one typed ahead: the first fade to
// 0.9 s, the pause to 1.4 s, the wipe to 2.5 s, the credit line to 4.7 s,
// the pause, the last fade 5.2 to 6.1 s. A tick is 54.9 ms. Up to the
// credit line the mode set that hands the screen back comes after the
// intro's "^C" and clears it; in the last fade the screen is handed back
// first, and "^C" stays where the credit line ended, in its white.
INSTANTIATE_TEST_SUITE_P(Stages, CtrlBreak,
                         ::testing::Values(BreakCase{"FirstFade", 8, false}, BreakCase{"Bars", 30, false},
                                           BreakCase{"Wipe", 36, true}, BreakCase{"Typewriter", 66, true},
                                           BreakCase{"LastFade", 103, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dostest
