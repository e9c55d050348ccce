// Key events, the BIOS keyboard buffer and Ctrl-Break.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::kMillisecond;
using sim::Machine;

// Feeds key words and Ctrl-Break into a simulated machine and checks what a program gets back
// through INT 16h. A scheduled key enters the buffer only once the clock reaches its time with
// interrupts enabled, so tests move the clock with Spend, or let a blocking read move it, before
// they look. A word holds the scan code in its high byte and the character in its low byte: 3920h
// is scan code 39h with a space, 20h.
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kKeyA = 0x1E61;

TEST(Keyboard, KeyWaitingPeeksAndReadKeyTakes) {
    Machine m(Quiet(false));
    EXPECT_TRUE(Int16(m, 0x0100).zero);
    m.ScheduleKey(m.Now(), kKeyA);
    m.ScheduleKey(m.Now(), kSpace);
    // One nanosecond is enough to bring in keys that are already due.
    m.Spend(1);
    EXPECT_EQ(m.KeysWaiting(), 2);
    const sim::Registers peek = Int16(m, 0x0100);
    EXPECT_FALSE(peek.zero);
    EXPECT_EQ(peek.ax, kKeyA);
    EXPECT_EQ(m.KeysWaiting(), 2);
    EXPECT_EQ(Int16(m, 0x0000).ax, kKeyA);
    EXPECT_EQ(Int16(m, 0x0000).ax, kSpace);
    EXPECT_TRUE(Int16(m, 0x0100).zero);
}

TEST(Keyboard, KeysAreHeldWhileTheFlagIsClear) {
    Machine m(Quiet(false));
    m.SetInterruptFlag(false);
    m.ScheduleKey(2 * kMillisecond, kKeyA);
    m.Spend(10 * kMillisecond);
    EXPECT_TRUE(Int16(m, 0x0100).zero);
    // Enabling interrupts delivers the held key at once; the clock need not move.
    m.SetInterruptFlag(true);
    EXPECT_EQ(m.KeysWaiting(), 1);
    EXPECT_EQ(Int16(m, 0x0100).ax, kKeyA);
}

TEST(Keyboard, FullBufferDropsTheNewKey) {
    Machine m(Quiet(false));
    for (int i = 0; i < 17; ++i) m.ScheduleKey(kMillisecond, static_cast<std::uint16_t>(0x1E00 + i));
    m.Spend(2 * kMillisecond);
    // The BIOS ring has 16 slots and keeps one free to tell full from empty, so 15 of the 17 keys
    // fit. The other two each cause a beep, and the reads below get the oldest 15 in order.
    EXPECT_EQ(m.KeysWaiting(), 15);
    EXPECT_EQ(m.Beeps(), 2u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Int16(m, 0x0000).ax, 0x1E00 + i);
}

TEST(Keyboard, ReadKeyWaitsForTheNextKeyWithTicksGoingOn) {
    Machine m(Quiet(false));
    m.SetInterruptFlag(false);  // the BIOS enables interrupts while it waits
    m.ScheduleKey(300 * kMillisecond, kSpace);
    EXPECT_EQ(Int16(m, 0x0000).ax, kSpace);
    EXPECT_GE(m.Now(), 300 * kMillisecond);
    EXPECT_LT(m.Now(), 301 * kMillisecond);
    // Ticks come about every 54.9 ms: the fifth at 275 ms is served during the wait, the sixth at
    // 330 ms is not reached.
    EXPECT_EQ(m.TicksDelivered(), 5u);
    // The read enables interrupts only for its wait; the caller's cleared flag is back afterwards.
    EXPECT_FALSE(m.InterruptFlag());
}

TEST(Keyboard, ReadKeyWithNoKeyToComeIsAHang) {
    Machine m(Quiet(false));
    // With no key scheduled and no frame callback to press one, the read throws instead of looping
    // forever.
    EXPECT_THROW(Int16(m, 0x0000), std::runtime_error);
}

TEST(Keyboard, FrameCallbackCanPressAKeyWhileTheProgramWaits) {
    Machine m(Quiet(false));
    m.OnFrame([&m](const sim::Frame& f) {
        if (f.number == 9) m.ScheduleKey(m.Now(), kKeyA);
    });
    EXPECT_EQ(Int16(m, 0x0000).ax, kKeyA);
    // Frames are numbered from 0, so frame 9 is the tenth.
    EXPECT_EQ(m.FramesCompleted(), 10u);
}

TEST(Keyboard, CtrlBreakEmptiesTheBufferRunsVector1BhAndQueuesZero) {
    Machine m(Quiet(false));
    int keysSeenByHandler = -1;
    m.InstallCode({0x0300, Machine::kProgramSegment},
                  [&](sim::InterruptFrame&) { keysSeenByHandler = m.KeysWaiting(); });
    m.SetVector(0x1B, {0x0300, Machine::kProgramSegment});
    m.ScheduleKey(kMillisecond, kKeyA);
    m.ScheduleKey(kMillisecond, kSpace);
    m.ScheduleCtrlBreak(3 * kMillisecond);
    m.Spend(2 * kMillisecond);
    EXPECT_EQ(m.KeysWaiting(), 2);
    m.Spend(2 * kMillisecond);
    // The order matters: the buffer is emptied first, then the handler runs, and the zero word is
    // queued only after it returns. The initial -1 would show a handler that never ran.
    EXPECT_EQ(keysSeenByHandler, 0);
    EXPECT_EQ(m.KeysWaiting(), 1);
    EXPECT_EQ(Int16(m, 0x0000).ax, 0x0000);
}

// What the standard functions (00h/01h) make of the enhanced keyboard's
// words, and that the extended ones (10h/11h) give them all.
TEST(Keyboard, StandardFunctionsTranslateGrayKeysAndSkipEnhancedOnlyWords) {
    struct Case {
        const char* what;
        std::uint16_t stored;
        std::uint16_t standard;  // kSkipped: 00h and 01h drop it
        std::uint16_t extended;
    };
    // A marker for the table only; no stored word in it has this value.
    constexpr std::uint16_t kSkipped = 0xFFFF;
    // For 00h and 01h, a low byte of E0h becomes 0 (48E0h gives 4800h), but only if the high byte
    // is not zero: 00E0h is a character typed with Alt and stays. Likewise 01F0h is dropped while
    // 00F0h is kept. Scan codes above 84h are dropped, except the E0h words, which get their old
    // scan codes back, as E00Dh gives 1C0Dh.
    const Case cases[] = {
        {"letter", 0x1E61, 0x1E61, 0x1E61},
        {"Alt+A", 0x1E00, 0x1E00, 0x1E00},
        {"Shift+Tab", 0x0F00, 0x0F00, 0x0F00},
        {"gray Up", 0x48E0, 0x4800, 0x48E0},
        {"Ctrl+gray Home", 0x77E0, 0x7700, 0x77E0},
        {"keypad Enter", 0xE00D, 0x1C0D, 0xE00D},
        {"Ctrl+keypad Enter", 0xE00A, 0x1C0A, 0xE00A},
        {"keypad /", 0xE02F, 0x352F, 0xE02F},
        {"F10, the last of the old keyboard", 0x4400, 0x4400, 0x4400},
        {"Ctrl+PgUp, scan code 84h", 0x8400, 0x8400, 0x8400},
        {"F11", 0x8500, kSkipped, 0x8500},
        {"Ctrl+gray Up", 0x8DE0, kSkipped, 0x8DE0},
        {"Alt+Esc", 0x01F0, kSkipped, 0x0100},
        {"keypad 5 without Num Lock", 0x4CF0, kSkipped, 0x4C00},
        {"Alt+keypad 240", 0x00F0, 0x00F0, 0x00F0},
        {"Alt+keypad 224", 0x00E0, 0x00E0, 0x00E0},
        {"Ctrl-Break", 0x0000, 0x0000, 0x0000},
    };
    constexpr std::uint16_t kAfter = 0x1F73;  // 's', typed next
    for (const Case& c : cases) {
        for (const bool extended : {false, true}) {
            // Each pass needs its own machine, because reading, and even peeking past a skipped
            // word, changes the buffer.
            Machine m(Quiet(false));
            m.ScheduleKey(kMillisecond, c.stored);
            m.ScheduleKey(kMillisecond, kAfter);
            m.Spend(2 * kMillisecond);
            const std::uint16_t expected = extended ? c.extended : c.standard;
            const sim::Registers peek = Int16(m, extended ? 0x1100 : 0x0100);
            EXPECT_FALSE(peek.zero) << c.what;
            EXPECT_EQ(peek.ax, expected == kSkipped ? kAfter : expected) << c.what << (extended ? ", 11h" : ", 01h");
            // The standard peek removes a word it skips, leaving only the key typed next;
            // otherwise both words are still there.
            EXPECT_EQ(m.KeysWaiting(), expected == kSkipped ? 1 : 2) << c.what;
            EXPECT_EQ(Int16(m, extended ? 0x1000 : 0x0000).ax, expected == kSkipped ? kAfter : expected) << c.what;
        }
    }
}

TEST(Keyboard, StandardReadWaitsPastEnhancedOnlyWords) {
    Machine m(Quiet(false));
    m.ScheduleKey(kMillisecond, 0x8600);  // F12
    m.ScheduleKey(50 * kMillisecond, kKeyA);
    // F12 arrives first but does not end the wait; the read drops it and goes on to the key at 50
    // ms.
    EXPECT_EQ(Int16(m, 0x0000).ax, kKeyA);
    EXPECT_GE(m.Now(), 50 * kMillisecond);
}

}  // namespace
