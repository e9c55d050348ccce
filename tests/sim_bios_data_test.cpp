// The BIOS data area at segment 40h: the DOS screen found at power-on, and
// the video BIOS keeping its record there and answering from it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::Machine;

std::uint16_t BiosWord(Machine& m, std::uint16_t offset) {
    return static_cast<std::uint16_t>(m.ReadBiosData(offset + 1) << 8 | m.ReadBiosData(offset));
}

struct ScreenCase {
    int rows;
    std::uint8_t characterHeight;
};

TEST(BiosData, PowerOnRecordsTheDosScreenAndAModeSetGoesBackTo25Rows) {
    for (const ScreenCase c : {ScreenCase{25, 16}, ScreenCase{43, 8}, ScreenCase{50, 8}}) {
        SCOPED_TRACE(c.rows);
        Machine::Options o = Quiet();
        o.textRows = c.rows;
        Machine m(o);
        EXPECT_EQ(m.ReadBiosData(0x49), 0x03);
        EXPECT_EQ(BiosWord(m, 0x4A), 80);
        EXPECT_EQ(m.ReadBiosData(0x84), c.rows - 1);
        EXPECT_EQ(BiosWord(m, 0x85), c.characterHeight);
        EXPECT_EQ(BiosWord(m, 0x50), 0x0300);  // below the prompt: row 3, column 0
        EXPECT_EQ(BiosWord(m, 0x60), 0x0607);
        EXPECT_EQ(m.ReadBiosData(0x62), 0);
        const sim::Registers mode = Int10(m, 0x0F00);
        EXPECT_EQ(mode.ax, 0x5003);
        EXPECT_EQ(mode.bx >> 8, 0);

        // The last row takes the cursor; frames go on (they show 25 rows).
        const auto last = static_cast<std::uint16_t>((c.rows - 1) << 8);
        Int10(m, 0x0200, 0, last | 79);
        EXPECT_EQ(Int10(m, 0x0300).dx, last | 79);
        EXPECT_EQ(BiosWord(m, 0x50), last | 79);
        EXPECT_EQ(m.CursorRow(), c.rows - 1);
        m.Spend(30 * sim::kMillisecond);
        EXPECT_GE(m.FramesCompleted(), 2u);

        Int10(m, 0x0003);
        EXPECT_EQ(m.ReadBiosData(0x84), 24);
        EXPECT_EQ(BiosWord(m, 0x85), 16);
        EXPECT_EQ(BiosWord(m, 0x50), 0);
        EXPECT_EQ(Int10(m, 0x0F00).ax, 0x5003);
    }
}

TEST(BiosData, OnlyTheDosScreenSizesAreTaken) {
    for (const int rows : {0, 24, 26, 28, 51}) {
        Machine::Options o = Quiet(false);
        o.textRows = rows;
        EXPECT_THROW(Machine{o}, std::invalid_argument) << rows;
    }
}

TEST(BiosData, VideoBiosKeepsItsRecordHereAndAnswersFromIt) {
    Machine m(Quiet(false));
    Int10(m, 0x0100, 0x2000);
    EXPECT_EQ(BiosWord(m, 0x60), 0x2000);
    EXPECT_FALSE(m.CursorVisible());

    // Another page's cursor is recorded; page 0's stays.
    sim::Registers page1{0x0200, 0x0100, 0, 0x0C05, false};
    m.VideoBios(page1);
    EXPECT_EQ(BiosWord(m, 0x52), 0x0C05);
    sim::Registers get1{0x0300, 0x0100, 0, 0, false};
    m.VideoBios(get1);
    EXPECT_EQ(get1.dx, 0x0C05);
    EXPECT_EQ(Int10(m, 0x0300).dx, 0x0300);

    // A program writing the record changes what the BIOS answers.
    m.WriteBiosData(0x50, 7);
    m.WriteBiosData(0x51, 9);
    m.WriteBiosData(0x4A, 40);
    EXPECT_EQ(Int10(m, 0x0300).dx, 0x0907);
    EXPECT_EQ(m.CursorRow(), 9);
    EXPECT_EQ(Int10(m, 0x0F00).ax, 0x2803);

    // A mode the machine does not emulate is recorded all the same.
    Int10(m, 0x0013);
    EXPECT_EQ(m.ReadBiosData(0x49), 0x13);
    EXPECT_EQ(Int10(m, 0x0F00).ax & 0xFF, 0x13);
    EXPECT_FALSE(m.InTextMode3());

    // Past the area's 256 bytes: nothing.
    m.WriteBiosData(0x100, 0x55);
    EXPECT_EQ(m.ReadBiosData(0x100), 0);
}

}  // namespace
