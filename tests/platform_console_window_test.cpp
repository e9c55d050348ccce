// The console's window on DOS screens of 25, 43 and 50 rows: taken from the
// BIOS data area at start-up and kept for the whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"

namespace {

using platform::sim_target::RunBare;
using platform::sim_target::RunOnMachine;

constexpr int kColumns = 80;
constexpr int kRowBytes = 2 * kColumns;
constexpr std::uint8_t kGrey = 0x07;

sim::Machine::Options Screen(int rows, const char* commandTail = "") {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    options.textRows = rows;
    options.commandTail = commandTail;
    return options;
}

// Row `row` (0-based) of text memory as characters, and as attributes.
std::string Chars(const sim::Machine& m, int row) {
    std::string text;
    for (int x = 0; x < kColumns; ++x) text += static_cast<char>(m.TextMemory()[row * kRowBytes + 2 * x]);
    return text;
}
std::string Attributes(const sim::Machine& m, int row) {
    std::string text;
    for (int x = 0; x < kColumns; ++x) text += static_cast<char>(m.TextMemory()[row * kRowBytes + 2 * x + 1]);
    return text;
}

char Marker(int row) { return static_cast<char>('!' + row); }

// Every row above `lastRow` filled with its own marker, the last one blank,
// the cursor at its start.
void PrepareScreen(sim::Machine& m, int lastRow) {
    for (int row = 0; row <= lastRow; ++row) {
        for (int x = 0; x < kColumns; ++x) {
            const auto cell = static_cast<std::uint32_t>(row * kRowBytes + 2 * x);
            m.WriteVideo(cell, row < lastRow ? Marker(row) : ' ');
            m.WriteVideo(cell + 1, kGrey);
        }
    }
    sim::Registers cursor{0x0200, 0, 0, static_cast<std::uint16_t>(lastRow << 8), false};
    m.VideoBios(cursor);
}

void TakeAKey() { platform::TakeKey(); }
void Nothing() {}

struct WindowCase {
    int rows;
    int biosRowsByte;  // written to 40:84h before the run; -1: as the machine has it
};

// On the last row of the window, the line the music component writes at
// start-up ("/#") and the "^C" line of a Ctrl-Break each go at the cursor,
// and their line end scrolls the whole window up by one row.
TEST(ConsoleWindow, StartUpBannerAndCtrlBreakLinesScrollTheWholeWindow) {
    const WindowCase cases[] = {
        {25, -1},
        {43, -1},
        {50, -1},
        {25, 0},  // a BIOS before the EGA leaves 40:84h at 0
    };
    struct Line {
        const char* commandTail;
        bool ctrlBreak;
        const char* starts;
        int exitCode;
    };
    const Line lines[] = {{" /#", false, "- ", 0}, {"", true, "^C ", 255}};
    for (const WindowCase& c : cases) {
        for (const Line& line : lines) {
            SCOPED_TRACE(::testing::Message() << c.rows << " rows, 40:84h " << c.biosRowsByte << ", "
                                              << line.starts);
            sim::Machine m(Screen(c.rows, line.commandTail));
            const int last = c.rows - 1;
            PrepareScreen(m, last);
            if (c.biosRowsByte >= 0) m.WriteBiosData(0x84, static_cast<std::uint8_t>(c.biosRowsByte));
            if (line.ctrlBreak) m.ScheduleCtrlBreak(10 * sim::kMillisecond);
            const std::vector<std::uint8_t> before(m.TextMemory().begin(), m.TextMemory().end());

            const platform::Program program{.startup = platform::MusicStartup,
                                            .main = line.ctrlBreak ? TakeAKey : Nothing};
            EXPECT_EQ(RunOnMachine(m, program), line.exitCode);

            int moved = 0;  // rows above the new line holding the row that was below them
            for (int row = 0; row < last - 1; ++row) moved += Chars(m, row) == std::string(kColumns, Marker(row + 1));
            EXPECT_EQ(moved, last - 1);
            EXPECT_EQ(Chars(m, last - 1).substr(0, std::string_view(line.starts).size()), line.starts);
            EXPECT_EQ(Chars(m, last), std::string(kColumns, ' '));
            EXPECT_EQ(Attributes(m, last), std::string(kColumns, kGrey));
            EXPECT_EQ(m.CursorRow(), last);
            EXPECT_EQ(m.CursorColumn(), 0);
            // Nothing below the window moves.
            const std::size_t end = static_cast<std::size_t>(c.rows) * kRowBytes;
            EXPECT_TRUE(std::equal(before.begin() + end, before.end(), m.TextMemory().begin() + end));
        }
    }
}

TEST(ConsoleWindow, ATallWindowStaysAfterAModeSetTo25Rows) {
    sim::Machine m(Screen(43));
    RunBare(m, [] {
        platform::ConsoleStartup();
        hw::Registers mode;
        mode.ax = 0x0003;
        hw::VideoBios(mode);
        platform::ConMoveTo(1, 43);
        platform::ConWrite('x');
        platform::ConMoveTo(1, 44);  // outside: ignored
        platform::ConWrite('y');
        platform::ConMoveTo(80, 43);
        platform::ConWrite("z");  // past the last cell: the 43 rows scroll
    });
    EXPECT_EQ(Chars(m, 41).substr(0, 2), "xy");
    EXPECT_EQ(Chars(m, 41)[79], 'z');
    EXPECT_EQ(Chars(m, 42), std::string(kColumns, ' '));
    EXPECT_EQ(m.CursorRow(), 42);
}

}  // namespace
