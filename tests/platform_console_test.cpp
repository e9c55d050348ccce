// The console, the millisecond wait and the keyboard on the simulated PC.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/hw.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"

namespace {

using platform::sim_target::RunBare;

// Runs console calls as a small program on a simulated PC, then judges them by what is left in
// text memory, the BIOS cursor, the key buffer and the simulated clock. Most tests go through Run,
// which puts the console's start-up ahead of the body, because start-up takes the colours from the
// cell under the cursor. A test that needs a special screen or another machine calls RunBare
// directly. Screen positions are 1-based like the console's own, while the machine reports its
// cursor 0-based.
class Console : public ::testing::Test {
protected:
    static sim::Machine::Options Quiet() {
        sim::Machine::Options options;
        options.render = false;
        options.synthesize = false;
        return options;
    }

    // Runs `body` after the console's start-up; returns the exit code of a
    // program end inside, or -1.
    int Run(const std::function<void()>& body) {
        return RunBare(machine_, [&] {
            platform::ConsoleStartup();
            body();
        });
    }

    // A cell is two bytes, character then attribute, in rows of 80 cells: column 10, row 5 is at 2
    // * (4 * 80 + 9) = 658, its attribute at 659.
    std::uint8_t Char(int column, int row) const {
        return machine_.TextMemory()[2 * ((row - 1) * 80 + (column - 1))];
    }
    std::uint8_t Attr(int column, int row) const {
        return machine_.TextMemory()[2 * ((row - 1) * 80 + (column - 1)) + 1];
    }
    std::string Row(int row) const {
        std::string text;
        for (int column = 1; column <= 80; ++column) text += static_cast<char>(Char(column, row));
        return text;
    }

    // GoogleTest builds a new fixture for each test, so screen and clock start afresh there but
    // carry over between runs within one test.
    sim::Machine machine_{Quiet()};
};

TEST_F(Console, WritesAtTheCursorInTheAttributeFoundThere) {
    Run([] {
        platform::ConMoveTo(10, 5);
        platform::ConWrite("Hi");
    });
    EXPECT_EQ(Char(10, 5), 'H');
    EXPECT_EQ(Char(11, 5), 'i');
    EXPECT_EQ(Attr(10, 5), 0x07);  // the DOS screen's light grey on black
    EXPECT_EQ(machine_.CursorColumn(), 11);  // 0-based: column 12
    EXPECT_EQ(machine_.CursorRow(), 4);
}

TEST_F(Console, ForegroundKeepsTheBackgroundAndColoursAbove15Blink) {
    // A blue background under the cursor at start-up.
    RunBare(machine_, [] {
        hw::Registers regs;
        regs.ax = 0x0300;
        hw::VideoBios(regs);
        // Function 03h returns the row in DH and the column in DL, both 0-based; the final + 1
        // picks the attribute byte. RunBare is used so that the cell is changed before the
        // console's start-up reads it.
        const auto offset = static_cast<std::uint16_t>(2 * ((regs.dx >> 8) * 80 + (regs.dx & 0xFF)) + 1);
        hw::WriteVideo(offset, 0x9E);  // blinking yellow on blue: blink is dropped
    });
    Run([] {
        platform::ConMoveTo(1, 1);
        platform::ConWrite('a');
        platform::ConSetForeground(8);
        platform::ConWrite('b');
        platform::ConSetForeground(20);
        platform::ConWrite('c');
    });
    EXPECT_EQ(Attr(1, 1), 0x1E);
    EXPECT_EQ(Attr(2, 1), 0x18);
    // 20 is 16 + 4: the 16 becomes the blink bit 80h, the 4 is the foreground, and the background
    // 10h stays, giving 94h.
    EXPECT_EQ(Attr(3, 1), 0x94);
}

TEST_F(Console, MovesOutsideTheWindowAreIgnored) {
    struct Move { std::uint8_t column, row; };
    // Each move lies just past an edge of the 80 by 25 window, so the earlier position, column 5,
    // row 7, must still hold for the write.
    for (const Move m : {Move{0, 1}, Move{81, 1}, Move{1, 0}, Move{1, 26}, Move{0, 0}}) {
        Run([m] {
            platform::ConMoveTo(5, 7);
            platform::ConMoveTo(m.column, m.row);
            platform::ConWrite('x');
        });
        EXPECT_EQ(Char(5, 7), 'x') << int(m.column) << "," << int(m.row);
    }
}

TEST_F(Console, ControlsMoveTheCursorAndPrintNothing) {
    Run([] {
        platform::ConMoveTo(1, 20);
        // C replaces B after the backspace and D replaces A after the return, leaving the cursor
        // in column 2. E goes there one row down, then four backspaces from column 3 reach column
        // 1, where F lands.
        platform::ConWrite("AB\bC\rD\nE\a\b\b\b\bF");
    });
    EXPECT_EQ(Row(20).substr(0, 3), "DC ");
    // LF keeps the column (2), BEL only beeps, BS stops at the left edge.
    EXPECT_EQ(Row(21).substr(0, 3), "FE ");
    EXPECT_EQ(machine_.Beeps(), 1u);
}

TEST_F(Console, WritingPastTheLastCellScrollsTheWindow) {
    Run([] {
        platform::ConMoveTo(1, 1);
        platform::ConWrite("top");
        platform::ConMoveTo(1, 2);
        platform::ConWrite("second");
        platform::ConMoveTo(79, 25);
        // A colour other than the initial 07h shows which attribute the scrolled-in row takes.
        platform::ConSetForeground(14);
        platform::ConWrite("YZ");
    });
    EXPECT_EQ(Row(1).substr(0, 6), "second");
    EXPECT_EQ(Char(79, 24), 'Y');
    EXPECT_EQ(Char(80, 24), 'Z');
    EXPECT_EQ(Row(25), std::string(80, ' '));
    EXPECT_EQ(Attr(1, 25), 0x0E);  // the new row is blank in the current attribute
    EXPECT_EQ(machine_.CursorRow(), 24);
    EXPECT_EQ(machine_.CursorColumn(), 0);
}

TEST_F(Console, ColumnEightyOfAnotherRowMovesToTheNextRowWithoutScrolling) {
    Run([] {
        platform::ConMoveTo(1, 1);
        platform::ConWrite("keep");
        platform::ConMoveTo(1, 24);
        platform::ConWrite(std::string(80, '-'));
    });
    EXPECT_EQ(Row(1).substr(0, 4), "keep");
    EXPECT_EQ(Row(24), std::string(80, '-'));
    EXPECT_EQ(machine_.CursorRow(), 24);
    EXPECT_EQ(machine_.CursorColumn(), 0);
}

TEST_F(Console, ExtendedKeysGiveZeroThenTheScanCode) {
    // The high byte is the scan code, the low byte the character. A zero character makes two reads
    // of one key, so these three keys take five.
    machine_.ScheduleKey(0, 0x3B00);  // F1
    machine_.ScheduleKey(0, 0x0300);  // Ctrl+2: NUL, scan code 03h (not Ctrl-C)
    machine_.ScheduleKey(0, 0x1E61);  // a
    std::string keys;
    bool waitingBetween = false;
    Run([&] {
        keys += platform::TakeKey();
        waitingBetween = platform::KeyWaiting();
        keys += platform::TakeKey();
        keys += platform::TakeKey();
        keys += platform::TakeKey();
        keys += platform::TakeKey();
    });
    // The length is explicit because the text holds zero bytes, and "a" is a separate literal
    // because \x03a would be read as one hex escape.
    EXPECT_EQ(keys, std::string("\0\x3B\0\x03" "a", 5));
    EXPECT_TRUE(waitingBetween);
}

TEST_F(Console, CtrlBreakEndsTheProgramAtTheNextKeyRead) {
    machine_.ScheduleCtrlBreak(10 * sim::kMillisecond);
    machine_.ScheduleKey(20 * sim::kMillisecond, 0x1E61);
    bool returned = false;
    const int exitCode = Run([&] {
        platform::ConMoveTo(1, 10);
        // The wait outlasts both events, so the break and the later key are already pending when
        // TakeKey is called.
        platform::WaitMilliseconds(30);  // the break only sets the flag
        platform::TakeKey();
        returned = true;
    });
    EXPECT_EQ(exitCode, 255);
    EXPECT_FALSE(returned);
    EXPECT_EQ(Row(10).substr(0, 3), "^C ");
    EXPECT_EQ(machine_.KeysWaiting(), 0);  // buffer emptied
}

TEST_F(Console, CtrlCOrTheZeroWordReadAsAKeyEndsTheProgram) {
    // The zero word is what Ctrl-Break queues, here without the handler on
    // 1Bh seeing it (as when it comes before the console's start-up).
    for (const std::uint16_t word : {0x2E03, 0x0000}) {
        SCOPED_TRACE(word);
        // Run is tied to the fixture's machine, so each word gets its own machine and the lambda
        // calls the start-up itself.
        sim::Machine machine(Quiet());
        machine.ScheduleKey(0, word);
        bool returned = false;
        EXPECT_EQ(RunBare(machine,
                          [&] {
                              platform::ConsoleStartup();
                              platform::TakeKey();
                              returned = true;
                          }),
                  255);
        EXPECT_FALSE(returned);
    }
}

std::uint32_t ticksSeen = 0;
void CountTick(hw::InterruptFrame&) { ++ticksSeen; }

TEST_F(Console, WaitMillisecondsTakesThatTimeAndTheTickRunsOn) {
    ticksSeen = 0;
    sim::Nanoseconds start = 0;
    Run([&] {
        // The BIOS timer interrupt calls 1Ch on each tick, so the count shows that interrupts are
        // still served during the wait.
        hw::SetVector(0x1C, hw::HandlerEntry(0x1C, CountTick));
        start = machine_.Now();
        platform::WaitMilliseconds(0);
        EXPECT_EQ(machine_.Now(), start);
        platform::WaitMilliseconds(1100);
    });
    EXPECT_GE(machine_.Now() - start, 1100 * sim::kMillisecond);
    EXPECT_LT(machine_.Now() - start, 1101 * sim::kMillisecond);
    // Twenty ticks take 1098.5 ms and twenty-one would take 1153.4 ms.
    EXPECT_EQ(ticksSeen, 20u);  // 1100 ms / 54.925 ms
}

}  // namespace
