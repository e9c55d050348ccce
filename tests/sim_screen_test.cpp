// The screen as a person sees it: power-on, mode set, cursor, glyphs, blink.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::Machine;
using sim::Rgb;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr Rgb kBlue{0, 0, 170};
constexpr Rgb kYellow{255, 255, 85};

std::string Row(const Machine& m, int row) {
    std::string s;
    for (int x = 0; x < 80; ++x) s += static_cast<char>(m.TextMemory()[row * 160 + 2 * x]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The frames that complete while `m` runs until `frames` have completed,
// indexed by frame number. Frame 0 is partly drawn before a test's set-up
// (a mode set alone takes a millisecond), so tests look at later ones.
std::vector<sim::Frame> RunFrames(Machine& m, int frames) {
    std::vector<sim::Frame> shown;
    m.OnFrame([&](const sim::Frame& f) { shown.push_back(f); });
    while (shown.size() < static_cast<std::size_t>(frames)) m.Spend(sim::kMillisecond);
    return shown;
}

void PutCell(Machine& m, int column, int row, std::uint8_t ch, std::uint8_t attribute) {
    m.WriteVideo(static_cast<std::uint32_t>(row * 160 + column * 2), ch);
    m.WriteVideo(static_cast<std::uint32_t>(row * 160 + column * 2 + 1), attribute);
}

TEST(Screen, PowerOnShowsADosPromptInMode3) {
    Machine::Options o = Quiet();
    o.commandTail = " /#";
    Machine m(o);
    EXPECT_TRUE(m.InTextMode3());
    EXPECT_TRUE(m.DacIsDefault());
    EXPECT_EQ(m.CursorShape(), 0x0607);
    EXPECT_TRUE(m.CursorVisible());
    EXPECT_EQ(Row(m, 2), "C:\\INTRO>intro /#");
    EXPECT_EQ(m.TextMemory()[2 * 160 + 1], 0x07);
    EXPECT_EQ(m.CursorRow(), 3);
    EXPECT_EQ(m.CursorColumn(), 0);
    const sim::Frame f = RunFrames(m, 1).front();
    // 'C' at the top left has light grey pixels on black.
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
            const Rgb p = f.At(x, y);
            EXPECT_TRUE(p == kLightGrey || p == kBlack);
            lit += p == kLightGrey;
        }
    }
    EXPECT_GT(lit, 10);
}

TEST(Screen, ModeSetClearsThePageAndLoadsTheDefaults) {
    Machine m(Quiet());
    SetDac(m, 7, {1, 2, 3});
    Int10(m, 0x0100, 0x2000);
    Int10(m, 0x0200, 0, 0x0510);
    m.WriteVideo(0x7FFE, 'x');
    Int10(m, 0x0003);
    EXPECT_TRUE(m.DacIsDefault());
    EXPECT_TRUE(m.InTextMode3());
    EXPECT_EQ(m.CursorShape(), 0x0607);
    EXPECT_EQ(m.CursorRow(), 0);
    EXPECT_EQ(m.CursorColumn(), 0);
    for (std::size_t i = 0; i < m.TextMemory().size(); i += 2) {
        ASSERT_EQ(m.TextMemory()[i], 0x20) << i;
        ASSERT_EQ(m.TextMemory()[i + 1], 0x07) << i;
    }
    const sim::Registers mode = Int10(m, 0x0F00);
    EXPECT_EQ(mode.ax, 0x5003);  // 80 columns, mode 3
    // AL bit 7 keeps the memory.
    PutCell(m, 0, 0, 'A', 0x1E);
    Int10(m, 0x0083);
    EXPECT_EQ(m.TextMemory()[0], 'A');
    // The mode set loads the 64 text colours only: an entry past them keeps
    // what was written, as DOSBox's video BIOS leaves it.
    SetDac(m, 63, {1, 2, 3});
    SetDac(m, 64, {4, 5, 6});
    Int10(m, 0x0003);
    EXPECT_EQ(m.Dac(63), (sim::DacColor{63, 63, 63}));
    EXPECT_EQ(m.Dac(64), (sim::DacColor{4, 5, 6}));
    EXPECT_FALSE(m.DacIsDefault());
}

TEST(Screen, CursorPositionAndShape) {
    Machine m(Quiet());
    Int10(m, 0x0200, 0, 0x0A21);  // row 10, column 33
    const sim::Registers where = Int10(m, 0x0300);
    EXPECT_EQ(where.dx, 0x0A21);
    EXPECT_EQ(where.cx, 0x0607);
    Int10(m, 0x0100, 0x2000);
    EXPECT_FALSE(m.CursorVisible());
    EXPECT_EQ(Int10(m, 0x0300).cx, 0x2000);
    Int10(m, 0x0100, 0x0607);
    EXPECT_TRUE(m.CursorVisible());
}

// The cursor cell of frame `frame`: which of its 16 scan lines are lit.
std::vector<int> LitLines(const sim::Frame& f, int column, int row) {
    std::vector<int> lines;
    for (int y = 0; y < 16; ++y) {
        if (f.At(column * 9 + 3, row * 16 + y) != kBlack) lines.push_back(y);
    }
    return lines;
}

TEST(Screen, UnderlineCursorOnLines13And14BlinkingEvery8FramesAndHiddenByBit5) {
    Machine m(Quiet());
    Int10(m, 0x0003);
    Int10(m, 0x0200, 0, 0x0305);  // row 3, column 5 of a blank page
    const auto frames = RunFrames(m, 17);
    EXPECT_EQ(LitLines(frames[1], 5, 3), (std::vector<int>{13, 14}));
    EXPECT_EQ(LitLines(frames[7], 5, 3), (std::vector<int>{13, 14}));
    EXPECT_TRUE(LitLines(frames[8], 5, 3).empty());
    EXPECT_EQ(LitLines(frames[16], 5, 3), (std::vector<int>{13, 14}));
    EXPECT_EQ(frames[1].At(5 * 9 + 3, 3 * 16 + 13), kLightGrey);

    Machine hidden(Quiet());
    Int10(hidden, 0x0003);
    Int10(hidden, 0x0100, 0x2607);  // bit 5 of CH set: hidden whatever the lines
    EXPECT_TRUE(LitLines(RunFrames(hidden, 2)[1], 0, 0).empty());

    Machine block(Quiet());
    Int10(block, 0x0003);
    Int10(block, 0x0100, 0x000F);  // 16-line values are taken as they are
    EXPECT_EQ(LitLines(RunFrames(block, 2)[1], 0, 0).size(), 16u);
}

TEST(Screen, NinthColumnRepeatsTheEighthOnlyForLineCharacters) {
    Machine m(Quiet());
    Int10(m, 0x0003);
    PutCell(m, 10, 5, 0xC4, 0x1E);  // horizontal line, yellow on blue
    PutCell(m, 11, 5, 0xC4, 0x1E);
    PutCell(m, 20, 5, 'A', 0x1E);
    PutCell(m, 21, 5, 0xDB, 0x1E);  // full block: also a line character
    PutCell(m, 22, 5, 0xB0, 0x1E);  // light shade: below C0h, ninth blank
    const sim::Frame f = RunFrames(m, 2)[1];
    int lineY = -1;
    for (int y = 80; y < 96; ++y) {
        if (f.At(90, y) == kYellow) lineY = y;
    }
    ASSERT_GE(lineY, 0);
    // The line runs on through the ninth dot into the next cell.
    for (int x = 90; x < 108; ++x) EXPECT_EQ(f.At(x, lineY), kYellow) << x;
    EXPECT_EQ(f.At(21 * 9 - 1, 85), kBlue);     // ninth dot of 'A'
    EXPECT_EQ(f.At(22 * 9 - 1, 85), kYellow);   // ninth dot of the block
    for (int y = 80; y < 96; ++y) EXPECT_EQ(f.At(23 * 9 - 1, y), kBlue) << y;  // of the shade
}

TEST(Screen, BlinkAttributeShowsTheForegroundFor16FramesThenTheBackground) {
    Machine m(Quiet());
    Int10(m, 0x0003);
    Int10(m, 0x0100, 0x2000);
    PutCell(m, 0, 0, 0xDB, 0x9E);  // blinking yellow block on blue
    const auto frames = RunFrames(m, 33);
    EXPECT_EQ(frames[1].At(4, 8), kYellow);
    EXPECT_EQ(frames[15].At(4, 8), kYellow);
    EXPECT_EQ(frames[16].At(4, 8), kBlue);
    EXPECT_EQ(frames[31].At(4, 8), kBlue);
    EXPECT_EQ(frames[32].At(4, 8), kYellow);
}

TEST(Screen, TextColoursGoThroughTheAttributeMapping) {
    struct Case {
        std::uint8_t color;
        std::uint8_t entry;
    };
    const Case cases[] = {{0, 0}, {5, 5}, {6, 20}, {7, 7}, {8, 56}, {15, 63}};
    for (const Case& c : cases) {
        Machine m(Quiet());
        Int10(m, 0x0003);
        Int10(m, 0x0100, 0x2000);
        SetDac(m, c.entry, {63, 0, 63});
        PutCell(m, 0, 0, 0xDB, c.color);
        PutCell(m, 1, 0, ' ', static_cast<std::uint8_t>(c.color << 4));
        const sim::Frame f = RunFrames(m, 2)[1];
        EXPECT_EQ(f.At(4, 8), (Rgb{255, 0, 255})) << int{c.color};
        if (c.color < 8) {
            EXPECT_EQ(f.At(13, 8), (Rgb{255, 0, 255})) << int{c.color};
        }
    }
}

TEST(Screen, TextWrittenWhileTheBeamIsInARowShowsBelowTheBeamOnly) {
    Machine m(Quiet());
    Int10(m, 0x0003);
    Int10(m, 0x0100, 0x2000);
    std::vector<sim::Frame> frames;
    m.OnFrame([&](const sim::Frame& f) { frames.push_back(f); });
    SpendUntil(m, LineStart(1, 8) + 100);  // row 0 half drawn
    PutCell(m, 0, 0, 0xDB, 0x0E);
    WaitRetrace(m);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].At(4, 8), kBlack);
    EXPECT_EQ(frames[1].At(4, 9), kYellow);
    // The frame being drawn shows what the beam has drawn so far.
    SpendUntil(m, LineStart(2, 200));
    EXPECT_EQ(m.LastFrame().At(4, 8), kYellow);
}

TEST(Screen, AFrameDrawnAfterFramesThatWereNotIsThatOfAnUnbrokenRun) {
    // Blinking text, a blinking cursor, text and palette changes between and
    // during frames: a run that draws only some frames, switching from the
    // frame callbacks, shows in those exactly what a run drawing all shows.
    const auto run = [](bool everyFrame) {
        Machine m(Quiet());
        std::map<std::uint64_t, std::vector<Rgb>> drawn;
        m.OnFrame([&](const sim::Frame& f) {
            if (m.RenderingFrames()) drawn[f.number] = f.pixels;
            const std::uint64_t next = f.number + 1;
            m.RenderFrames(everyFrame || next % 7 == 0 || (next >= 20 && next < 23));
        });
        Int10(m, 0x0003);
        FillText(m, 0xB1, 0x87);
        Int10(m, 0x0200, 0, 0x0C20);  // cursor at row 12, column 32
        for (int frame = 0; frame < 40; ++frame) {
            WaitRetrace(m);
            if (frame % 5 == 0) PutCell(m, frame % 80, frame / 4 % 25, static_cast<std::uint8_t>('A' + frame % 26), 0x1E);
            // The text's blue, changed in frames of both kinds and kept into the next.
            if (frame % 4 == 1) SetDac(m, 1, {0, static_cast<std::uint8_t>(frame), 42});
            for (int n = 0; frame % 2 == 0 && n < 300; n += 3) {
                SetDac(m, 7, {static_cast<std::uint8_t>((n + frame) % 64), 10, 20});
                m.PollWhile(kStatusPort, kBlankBit, kBlankBit);
                m.PollWhile(kStatusPort, kBlankBit, 0);
                if (n == 150 && frame % 3 == 0) PutCell(m, 5, 13, 'Z', 0x4F);  // below the beam
            }
        }
        return drawn;
    };
    const auto all = run(true);
    const auto some = run(false);
    ASSERT_GE(some.size(), 8u);
    ASSERT_LT(some.size(), all.size() / 2);
    for (const auto& [number, pixels] : some) {
        ASSERT_TRUE(all.count(number));
        EXPECT_TRUE(pixels == all.at(number)) << "frame " << number;
    }
}

TEST(Screen, IdenticalRunsGiveIdenticalFrames) {
    const auto run = [] {
        Machine m(Quiet());
        std::uint64_t hash = 1469598103934665603ull;
        m.OnFrame([&](const sim::Frame& f) {
            for (const Rgb& p : f.pixels) hash = (hash ^ (p.r | p.g << 8 | p.b << 16)) * 1099511628211ull;
        });
        m.InstallCode({0x20, 0x800}, [&m](sim::InterruptFrame&) { SetDac(m, 7, {63, 0, 0}); });
        m.SetVector(0x1C, {0x20, 0x800});
        FillText(m, 0xB1, 0x87);
        for (int frame = 0; frame < 40; ++frame) {
            WaitRetrace(m);
            for (int n = 0; n < 300; n += 3) {
                SetDac(m, 7, {static_cast<std::uint8_t>((n + frame) % 64), 10, 20});
                m.PollWhile(kStatusPort, kBlankBit, kBlankBit);
                m.PollWhile(kStatusPort, kBlankBit, 0);
            }
        }
        return hash;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
