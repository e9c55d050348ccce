// The palette and screen modules on the simulated PC: mode set, retrace
// wait, DAC entries, the fade to black, cursor shape and page copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "effects/palette.h"
#include "effects/screen.h"
#include "platform/hw.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "sim/vga/vga.h"

namespace {

using platform::sim_target::CurrentMachine;
using platform::sim_target::RunBare;

// Rendering is asked for by the tests that look at finished frames through OnFrame and LineColor;
// the others read machine state and times only. Sound synthesis stays off in both cases.
sim::Machine::Options Options(bool render) {
    sim::Machine::Options options;
    options.render = render;
    options.synthesize = false;
    return options;
}

// Turns a time into the scan line and dot the beam is at, so that a test can say where in the
// picture something happened.
sim::vga::BeamPosition Beam(sim::Nanoseconds t) { return sim::vga::PositionOfDot(sim::vga::DotAt(t)); }

constexpr sim::Nanoseconds kFrame = sim::vga::TimeOfDot(sim::vga::kDotsPerFrame);
constexpr sim::Nanoseconds kPortAccess = sim::Machine::kPortAccessTime;

// The start of the vertical retrace of the frame after the one at `t`.
sim::Nanoseconds NextRetrace(sim::Nanoseconds t) {
    const std::int64_t dot = sim::vga::DotAt(t);
    std::int64_t frameStart = dot - dot % sim::vga::kDotsPerFrame;
    std::int64_t retrace = frameStart + sim::vga::kFrameCompleteDot;
    // A retrace at or behind the current dot gives way to the one a frame later. Equality counts
    // as behind: a time exactly at a retrace start yields the following one, so feeding the result
    // back in steps from retrace to retrace.
    if (retrace <= dot) retrace += sim::vga::kDotsPerFrame;
    return sim::vga::TimeOfDot(retrace);
}

// The first wait starts in the picture and must end within two port accesses of the retrace's
// start. The second starts inside that retrace, so returning at once would make the difference
// nearly zero instead of one frame.
TEST(Palette, WaitRetraceReturnsAtTheStartOfARetraceNeverPartwayThroughOne) {
    sim::Machine machine(Options(false));
    sim::Nanoseconds first = 0, second = 0;
    RunBare(machine, [&] {
        hw::WaitMicroseconds(5000);  // somewhere in the picture
        effects::WaitRetrace();
        first = machine.Now();
        effects::WaitRetrace();  // called inside that retrace: waits for the next
        second = machine.Now();
    });
    const auto beam = Beam(first);
    EXPECT_EQ(beam.line, sim::vga::kRetraceFirstLine);
    EXPECT_LT(beam.dot, 2 * kPortAccess * sim::vga::kDotClockHz / sim::kSecond);
    EXPECT_NEAR(static_cast<double>(second - first), static_cast<double>(kFrame), 2.0 * kPortAccess);
}

// Covers both ends of the palette and an entry between them. Entry 7 is written last, so reading
// 255 back also shows that GetColor selects its own entry instead of carrying on from the latest
// write.
TEST(Palette, SetColorAndGetColorReachTheEntryGiven) {
    sim::Machine machine(Options(false));
    std::array<std::uint8_t, 3> readBack{};
    RunBare(machine, [&] {
        effects::SetColor(0, 1, 2, 3);
        effects::SetColor(255, 63, 0, 42);
        effects::SetColor(7, 10, 20, 30);
        effects::GetColor(255, readBack[0], readBack[1], readBack[2]);
    });
    EXPECT_EQ(machine.Dac(0), (sim::DacColor{1, 2, 3}));
    EXPECT_EQ(machine.Dac(255), (sim::DacColor{63, 0, 42}));
    EXPECT_EQ(machine.Dac(7), (sim::DacColor{10, 20, 30}));
    EXPECT_EQ(machine.Dac(1), (sim::DacColor{0, 0, 42}));  // neighbours keep the default
    EXPECT_EQ(readBack, (std::array<std::uint8_t, 3>{63, 0, 42}));
}

// Foreign writes to the DAC during the first half of the fade, from the
// timer tick.
sim::Nanoseconds foreignWritesUntil = 0;
// Shows afterwards that the tick really interfered. The handler receives nothing but the interrupt
// frame, so it shares this counter and the deadline with the test at namespace scope.
int foreignWrites = 0;
// Runs on vector 1Ch while the fade is writing the same DAC. The deadline starts at 0, which keeps
// ticks from writing until the test sets it.
void WriteEntry100White(hw::InterruptFrame&) {
    if (CurrentMachine().Now() >= foreignWritesUntil) return;
    ++foreignWrites;
    effects::SetColor(100, 63, 63, 63);
}

TEST(Palette, FadeOutOfABlackPaletteStillTakes64RetracesAndWritesEveryEntry) {
    sim::Machine machine(Options(true));
    std::vector<bool> whiteShown;  // per frame: entry 100 white on some scan line
    machine.OnFrame([&](const sim::Frame&) {
        bool white = false;
        // A tick can fall anywhere in a frame, so white may cover only part of the picture; one
        // line is not enough to look at.
        for (int line = 0; line < sim::vga::kVisibleLines; ++line) {
            white = white || machine.LineColor(line, 100) == sim::DacColor{63, 63, 63};
        }
        whiteShown.push_back(white);
    });
    sim::Nanoseconds start = 0, end = 0;
    std::uint64_t framesBefore = 0, framesAfter = 0;
    foreignWrites = 0;
    RunBare(machine, [&] {
        for (int entry = 0; entry < 256; ++entry) effects::SetColor(static_cast<std::uint8_t>(entry), 0, 0, 0);
        hw::SetVector(0x1C, hw::HandlerEntry(0x1C, WriteEntry100White));
        // Starting just after a retrace begins makes the frame count exact: the fade's first wait
        // ends one whole frame later.
        effects::WaitRetrace();
        start = machine.Now();
        // At about 70 frames a second, 32 frames last some 457 ms, or about eight timer ticks of
        // 55 ms. The check for at least four leaves a margin, and the second half of the fade runs
        // undisturbed.
        foreignWritesUntil = start + 32 * kFrame;
        framesBefore = machine.FramesCompleted();
        whiteShown.clear();
        effects::FadeOut();
        end = machine.Now();
        framesAfter = machine.FramesCompleted();
    });
    EXPECT_EQ(framesAfter - framesBefore, 64u);
    // The last step begins at the 64th retrace and still writes 256 entries
    // of four port accesses each.
    sim::Nanoseconds lastRetrace = start;
    for (int i = 0; i < 64; ++i) lastRetrace = NextRetrace(lastRetrace);
    EXPECT_GE(end - lastRetrace, 1024 * kPortAccess);
    EXPECT_LE(end - lastRetrace, 1024 * kPortAccess + 3 * kPortAccess);
    // Each white the tick wrote was written black again by the next step:
    // it never shows on two frames in a row.
    ASSERT_GE(foreignWrites, 4);
    // Without a single white frame the check for two in a row would pass without testing anything.
    ASSERT_GE(std::count(whiteShown.begin(), whiteShown.end(), true), 1);
    for (std::size_t i = 1; i < whiteShown.size(); ++i) EXPECT_FALSE(whiteShown[i - 1] && whiteShown[i]) << i;
    for (int entry = 0; entry < 256; ++entry) EXPECT_EQ(machine.Dac(static_cast<std::uint8_t>(entry)), sim::DacColor{});
}

TEST(Palette, FadeOutDarkensEachComponentByOnePerFrameAndLeavesPageAndCursor) {
    sim::Machine machine(Options(true));
    std::vector<sim::DacColor> shown;  // entry 1 on scan line 100, per frame
    machine.OnFrame([&](const sim::Frame&) { shown.push_back(machine.LineColor(100, 1)); });
    std::vector<std::uint8_t> pageBefore;
    std::uint16_t shapeBefore = 0;
    int columnBefore = 0, rowBefore = 0;
    RunBare(machine, [&] {
        // Fills the 2000 character cells only; the step of 2 skips the attribute bytes.
        for (std::uint16_t i = 0; i < 4000; i += 2) hw::WriteVideo(i, static_cast<std::uint8_t>('A' + i % 26));
        hw::Registers cursor;
        cursor.ax = 0x0200;  // set cursor position: row 10, column 33
        cursor.dx = 0x0A21;
        hw::VideoBios(cursor);
        // The components run out at different times: red lasts 63 steps, green 20, and blue is 0
        // from the start and must not wrap round.
        effects::SetColor(1, 63, 20, 0);
        effects::SetColor(2, 5, 63, 1);
        effects::WaitRetrace();
        pageBefore.assign(machine.TextMemory().begin(), machine.TextMemory().end());
        shapeBefore = machine.CursorShape();
        columnBefore = machine.CursorColumn();
        rowBefore = machine.CursorRow();
        shown.clear();
        effects::FadeOut();
    });
    // Step n writes right after the n-th retrace; the frame that ends at the
    // next retrace shows it.
    ASSERT_EQ(shown.size(), 64u);
    // Index 0 is the frame before any darkening, so index 63 shows 63 steps. The 64th step finds
    // the entry black already, and FadeOut returns before the frame showing it is complete.
    for (int steps = 0; steps <= 63; ++steps) {
        const sim::DacColor expected{static_cast<std::uint8_t>(std::max(63 - steps, 0)),
                                     static_cast<std::uint8_t>(std::max(20 - steps, 0)), 0};
        EXPECT_EQ(shown[static_cast<std::size_t>(steps)], expected) << "after " << steps << " steps";
    }
    EXPECT_EQ(shown[20], (sim::DacColor{43, 0, 0}));
    EXPECT_EQ(machine.Dac(1), sim::DacColor{});
    EXPECT_EQ(machine.Dac(2), sim::DacColor{});
    EXPECT_TRUE(std::equal(pageBefore.begin(), pageBefore.end(), machine.TextMemory().begin()));
    EXPECT_EQ(machine.CursorShape(), shapeBefore);
    EXPECT_EQ(machine.CursorColumn(), columnBefore);
    EXPECT_EQ(machine.CursorRow(), rowBefore);
}

// Cursor, palette and the first cell are all changed beforehand, so each default found afterwards
// must come from the mode set.
TEST(Palette, SetTextModeBringsBackTheDefaultsAndTheCursor) {
    sim::Machine machine(Options(false));
    bool cursorAfterModeSet = false;
    RunBare(machine, [&] {
        effects::SetCursorHidden(true);
        effects::SetColor(7, 0, 0, 0);
        hw::WriteVideo(0, 'X');
        hw::WriteVideo(1, 0x4E);
        effects::SetTextMode();
        // Read inside the run, because the next call hides the cursor again.
        cursorAfterModeSet = machine.CursorVisible();
        effects::SetCursorHidden(true);
    });
    EXPECT_TRUE(machine.InTextMode3());
    EXPECT_TRUE(machine.DacIsDefault());
    EXPECT_EQ(machine.TextMemory()[0], ' ');
    EXPECT_EQ(machine.TextMemory()[1], 0x07);
    EXPECT_TRUE(cursorAfterModeSet);
    EXPECT_FALSE(machine.CursorVisible());
}

TEST(Screen, SetCursorHiddenSetsTheFixedShapes) {
    sim::Machine machine(Options(false));
    struct Seen {
        std::uint16_t shape;
        bool visible;
    };
    std::vector<Seen> seen;
    RunBare(machine, [&] {
        // Includes hiding twice in a row, which must not toggle the cursor back on.
        for (const bool hidden : {true, true, false, true, false}) {
            effects::SetCursorHidden(hidden);
            seen.push_back({machine.CursorShape(), machine.CursorVisible()});
        }
    });
    ASSERT_EQ(seen.size(), 5u);
    for (const int i : {0, 1, 3}) {
        EXPECT_EQ(seen[i].shape, 0x2000);
        EXPECT_FALSE(seen[i].visible);
    }
    for (const int i : {2, 4}) {
        EXPECT_EQ(seen[i].shape, 0x0607);
        EXPECT_TRUE(seen[i].visible);
    }
}

TEST(Screen, SaveScreenCopiesThePageAndTheHundredBytesAfterIt) {
    sim::Machine machine(Options(false));
    // 100 bytes longer than the 4100 expected to be saved; the filler in the tail reveals a copy
    // that runs too far.
    std::array<std::uint8_t, 4200> buffer;
    buffer.fill(0xEE);
    RunBare(machine, [&] {
        // i * 7 alone repeats every 256 bytes. Adding i / 256 tells the blocks apart: offset 0
        // holds 0, offset 256 holds 1, so a copy shifted by a block is noticed.
        for (std::uint16_t i = 0; i < 4200; ++i) hw::WriteVideo(i, static_cast<std::uint8_t>(i * 7 + i / 256));
        effects::SaveScreen(std::span(buffer).first<effects::kSavedScreenBytes>());
    });
    for (std::size_t i = 0; i < 4100; ++i) ASSERT_EQ(buffer[i], machine.TextMemory()[i]) << "byte " << i;
    for (std::size_t i = 4100; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << "byte " << i;
}

}  // namespace
