// The raster bars on the simulated PC: what each frame shows per scan line,
// the key that ends them, interrupts held during a frame, and what they
// leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "effects/palette.h"
#include "effects/raster_bars.h"
#include "platform/console.h"
#include "platform/hw.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "sim/vga/vga.h"

namespace {

using platform::sim_target::CurrentMachine;
using platform::sim_target::RunBare;

constexpr sim::Nanoseconds kFrame = sim::vga::TimeOfDot(sim::vga::kDotsPerFrame);
constexpr int kLines = sim::vga::kVisibleLines;
constexpr sim::DacColor kBlack{};
constexpr sim::DacColor kDefaultLightGrey{42, 42, 42};
constexpr std::uint16_t kKeyA = 0x1E61;
constexpr std::uint16_t kKeyB = 0x3062;

// The path of a bar, from the formula in floating point.
int PathLine(int phase) {
    return static_cast<int>(std::lround(105.0 * std::sin(2.0 * std::numbers::pi * phase / 255.0))) + 112;
}

// Table line `line` of bars frame `frame` (0 is the first): bar j starts at
// phase 25 j and moves on by one phase per frame through 1-255.
sim::DacColor ExpectedLine(int frame, int line) {
    std::array<std::uint8_t, 3> c{};
    for (int j = 0; j < 3; ++j) {
        const int phase = ((25 * j + frame - 1) % 255 + 255) % 255 + 1;  // phase 255 draws as phase 0
        const int k = line - PathLine(phase);
        if (k >= 0 && k < 64) c[j] = static_cast<std::uint8_t>(k);
        if (k >= 64 && k < 128) c[j] = static_cast<std::uint8_t>(127 - k);
    }
    return {c[0], c[1], c[2]};
}

std::uint8_t Expand(std::uint8_t v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }
sim::Rgb Shown(sim::DacColor c) { return {Expand(c.Red), Expand(c.Green), Expand(c.Blue)}; }

TEST(RasterBarsSineTable, EqualsTheFloatingPointFormulaOnEveryEntry) {
    effects::RasterBarsEffect bars;
    bars.BuildSineTable();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(bars.SineTable[i], PathLine(i)) << "entry " << i;
}

// A logo-like page: full blocks, letters and blanks in rows 2-21, attribute 0.
constexpr std::uint8_t kFullBlock = 0xDB;
std::uint8_t LogoCharacter(int column, int row) {
    if (row < 2 || row > 21) return ' ';
    if ((column / 3 + row) % 3 == 0) return kFullBlock;
    return column % 7 == 0 ? 'Q' : ' ';
}

class RasterBars : public ::testing::Test {
protected:
    struct ShownFrame {
        sim::Nanoseconds at = 0;
        bool interruptsEnabled = false;
        std::array<sim::DacColor, kLines> entry{};  // the recoloured entry, per scan line
        std::array<sim::DacColor, kLines> entry7{};
    };

    RasterBars() {
        machine_.OnFrame([this](const sim::Frame& frame) {
            ShownFrame shown;
            shown.at = machine_.Now();
            shown.interruptsEnabled = machine_.InterruptFlag();
            for (int line = 0; line < kLines; ++line) {
                shown.entry[line] = machine_.LineColor(line, static_cast<std::uint8_t>(index_));
                shown.entry7[line] = machine_.LineColor(line, 7);
            }
            all_.push_back(shown);
            if (keepFrame_ >= 0 && static_cast<int>(all_.size()) == keepFrame_ + 1) kept_ = frame;
        });
    }

    static sim::Machine::Options Options() {
        sim::Machine::Options options;
        options.synthesize = false;
        return options;
    }

    // Mode set, the logo page with attribute `attribute`, console start-up,
    // then the bars on entry `index` from just after a retrace. With
    // `framesToShow` > 0 a key is pressed during that frame; otherwise the
    // test has put keys in the buffer. Afterwards three more frames are shown.
    int Run(std::uint16_t barIndex, int framesToShow, std::uint8_t attribute = 0) {
        index_ = barIndex;
        return RunBare(machine_, [&] {
            effects::SetTextMode();
            for (int row = 1; row <= 25; ++row) {
                for (int column = 1; column <= 80; ++column) {
                    const auto offset = static_cast<std::uint16_t>(2 * ((row - 1) * 80 + column - 1));
                    hw::WriteVideo(offset, LogoCharacter(column, row));
                    hw::WriteVideo(offset + 1, attribute);
                }
            }
            platform::ConsoleStartup();
            effects::WaitRetrace();
            start_ = machine_.Now();
            if (framesToShow > 0) machine_.ScheduleKey(start_ + framesToShow * kFrame + 5 * sim::kMillisecond, kKeyA);
            effects::RasterBars(barIndex);
            end_ = machine_.Now();
            interruptsOnReturn_ = machine_.InterruptFlag();
            hw::WaitMicroseconds(4 * kFrame / sim::kMicrosecond);  // the last frame ends, three more
        });
    }

    // The frames completed from the first frame of the bars on.
    std::vector<ShownFrame> BarFrames() const {
        std::vector<ShownFrame> frames;
        for (const ShownFrame& f : all_) {
            if (f.at > start_ + kFrame + kFrame / 2) frames.push_back(f);
        }
        return frames;
    }

    int AttributesEqualTo(std::uint8_t attribute) const {
        int count = 0;
        for (int cell = 0; cell < 2000; ++cell) count += machine_.TextMemory()[2 * cell + 1] == attribute;
        return count;
    }
    bool LogoCharactersKept() const {
        for (int cell = 0; cell < 2000; ++cell) {
            if (machine_.TextMemory()[2 * cell] != LogoCharacter(cell % 80 + 1, cell / 80 + 1)) return false;
        }
        return true;
    }

    sim::Machine machine_{Options()};
    std::uint16_t index_ = 7;
    std::vector<ShownFrame> all_;
    int keepFrame_ = -1;  // index into `all` of a frame to keep whole
    std::optional<sim::Frame> kept_;
    sim::Nanoseconds start_ = 0, end_ = 0;
    bool interruptsOnReturn_ = false;
};

TEST_F(RasterBars, EachFrameColoursScanLineNPlus1FromTableLineNAndRepeatsAfter255WithinTheLitBand) {
    Run(7, 256);
    const auto frames = BarFrames();
    ASSERT_EQ(frames.size(), 256u + 3u);
    int firstLit = kLines, lastLit = -1;  // over a whole cycle: the band the picture checks hold cells to
    for (int f = 0; f < 256; ++f) {
        const ShownFrame& shown = frames[f];
        for (int line = 0; line < kLines; ++line) {
            if (shown.entry[line] == kBlack) continue;
            firstLit = std::min(firstLit, line);
            lastLit = std::max(lastLit, line);
        }
        // Scan line 0 keeps what the entry held before: black, set before
        // the first frame, then the black of table line 349.
        EXPECT_EQ(shown.entry[0], kBlack) << "frame " << f;
        for (int line = 1; line <= 350; ++line) {
            ASSERT_EQ(shown.entry[line], ExpectedLine(f, line - 1)) << "frame " << f << " scan line " << line;
        }
        for (int line = 351; line < kLines; ++line) ASSERT_EQ(shown.entry[line], kBlack) << "frame " << f;
        if (f < 255) {
            EXPECT_FALSE(shown.interruptsEnabled) << "frame " << f;  // the next frame's wait has begun
        }
    }
    EXPECT_EQ(firstLit, effects::RasterBarsEffect::kFirstLitLine);
    EXPECT_EQ(lastLit, effects::RasterBarsEffect::kLastLitLine);
    // The first frame: red from table line 112, green from 173, blue from 211.
    EXPECT_EQ(frames[0].entry[113], kBlack);
    EXPECT_EQ(frames[0].entry[114], (sim::DacColor{1, 0, 0}));
    EXPECT_EQ(frames[0].entry[175], (sim::DacColor{62, 1, 0}));
    EXPECT_EQ(frames[0].entry[213], (sim::DacColor{27, 39, 1}));
    EXPECT_TRUE(std::equal(frames[0].entry.begin() + 1, frames[0].entry.end(), frames[255].entry.begin() + 1));
    for (int f = 256; f < 259; ++f) {
        for (int line = 0; line < kLines; ++line) ASSERT_EQ(frames[f].entry[line], kBlack) << "after, " << line;
    }

    // What the effect leaves: entry 7 black, every attribute 7, the
    // characters, a hidden cursor, interrupts enabled, the key taken.
    EXPECT_EQ(machine_.Dac(7), kBlack);
    EXPECT_EQ(AttributesEqualTo(7), 2000);
    EXPECT_TRUE(LogoCharactersKept());
    EXPECT_FALSE(machine_.CursorVisible());
    EXPECT_TRUE(interruptsOnReturn_);
    EXPECT_EQ(machine_.KeysWaiting(), 0);
}

TEST_F(RasterBars, LitGlyphPixelsTakeTheColourOfTheirScanLine) {
    keepFrame_ = 12;  // bars frame 10
    Run(7, 12);
    ASSERT_TRUE(kept_.has_value());
    const ShownFrame& shown = all_[12];
    ASSERT_GT(shown.at, start_ + 11 * kFrame);  // a bars frame, not one before
    int lit = 0;
    for (int y = 0; y < sim::Frame::kHeight; ++y) {
        const sim::Rgb line = Shown(shown.entry7[y]);
        for (int x = 0; x < sim::Frame::kWidth; ++x) {
            const std::uint8_t c = LogoCharacter(x / 9 + 1, y / 16 + 1);
            const sim::Rgb pixel = kept_->At(x, y);
            if (c == kFullBlock) {
                ASSERT_EQ(pixel, line) << x << "," << y;
                lit += line != sim::Rgb{};
            } else if (c == ' ') {
                ASSERT_EQ(pixel, sim::Rgb{}) << x << "," << y;
            } else {
                ASSERT_TRUE(pixel == line || pixel == sim::Rgb{}) << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 10000);
}

TEST_F(RasterBars, BeforeTheFirstFrameThePictureStaysBlack) {
    keepFrame_ = 1;
    Run(7, 1, 0x07);  // the page already in light grey: only the entry hides it
    // The frame drawn after the attribute fill and before the first shown
    // frame: no pixel lit.
    ASSERT_TRUE(kept_.has_value());
    ASSERT_GT(all_[1].at, start_);
    ASSERT_LT(all_[1].at, start_ + kFrame + kFrame / 2);
    for (int y = 0; y < sim::Frame::kHeight; ++y) {
        for (int x = 0; x < sim::Frame::kWidth; ++x) ASSERT_EQ(kept_->At(x, y), sim::Rgb{}) << x << "," << y;
    }
}

TEST_F(RasterBars, AKeyAlreadyWaitingGivesExactlyOneFrameAndOnlyThatKeyIsTaken) {
    machine_.ScheduleKey(0, kKeyA);
    machine_.ScheduleKey(0, kKeyB);
    Run(7, 0);
    const auto frames = BarFrames();
    ASSERT_EQ(frames.size(), 1u + 3u);
    for (int line = 1; line <= 350; ++line) ASSERT_EQ(frames[0].entry[line], ExpectedLine(0, line - 1)) << line;
    for (int f = 1; f < 4; ++f) {
        for (int line = 0; line < kLines; ++line) ASSERT_EQ(frames[f].entry[line], kBlack);
    }
    EXPECT_LT(end_ - start_, 2 * kFrame);
    EXPECT_EQ(machine_.KeysWaiting(), 1);
}

std::vector<sim::Nanoseconds> tickTimes;
void RecordTick(hw::InterruptFrame&) { tickTimes.push_back(CurrentMachine().Now()); }

TEST_F(RasterBars, TimerTicksDuringAFrameAreServedRightAfterLine349AndNoneIsLost) {
    tickTimes.clear();
    RunBare(machine_, [] { hw::SetVector(0x1C, hw::HandlerEntry(0x1C, RecordTick)); });
    Run(7, 40);
    std::vector<sim::Nanoseconds> during;
    for (const sim::Nanoseconds t : tickTimes) {
        if (t > start_ && t <= end_) during.push_back(t);
    }
    ASSERT_GE(during.size(), 10u);
    for (const sim::Nanoseconds t : during) {
        // Table line 349 is committed at the start of the blanking after scan
        // line 349; the held tick follows at once (the BIOS part of the
        // timer interrupt takes a few microseconds before the handler).
        const auto beam = sim::vga::PositionOfDot(sim::vga::DotAt(t));
        const std::int64_t sinceLine349 = std::int64_t{beam.line} * sim::vga::kDotsPerLine + beam.dot -
                                          (349 * sim::vga::kDotsPerLine + sim::vga::kVisibleDots);
        EXPECT_GE(sinceLine349, 0) << t;
        EXPECT_LT(sim::vga::TimeOfDot(sinceLine349), 10 * sim::kMicrosecond) << t;
    }
    const auto due = static_cast<std::uint64_t>(machine_.Now() / 1000 * 1193182 / (65536LL * 1000000));
    EXPECT_EQ(machine_.TicksDelivered(), due);
    EXPECT_EQ(tickTimes.size(), machine_.TicksDelivered());
}

TEST_F(RasterBars, AnotherEntryIsRecolouredAndTheAttributesAreLeftAlone) {
    machine_.ScheduleKey(0, kKeyA);
    Run(1, 0, 0x01);  // blue on black: entry 1
    const auto frames = BarFrames();
    ASSERT_EQ(frames.size(), 4u);
    for (int line = 1; line <= 350; ++line) ASSERT_EQ(frames[0].entry[line], ExpectedLine(0, line - 1)) << line;
    for (const ShownFrame& f : all_) {
        for (int line = 0; line < kLines; ++line) ASSERT_EQ(f.entry7[line], kDefaultLightGrey);
    }
    EXPECT_EQ(AttributesEqualTo(0x01), 2000);
    EXPECT_EQ(machine_.Dac(1), kBlack);
    EXPECT_EQ(machine_.Dac(7), kDefaultLightGrey);
}

TEST(RasterBarsStack, TooLittleStackForTheTablesEndsWithRuntimeError202) {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    options.stackBytes = 2048;  // below the tables plus the 512-byte reserve
    sim::Machine machine(options);
    machine.ScheduleKey(0, kKeyA);
    const int exitCode = RunBare(machine, [] { effects::RasterBars(7); });
    EXPECT_EQ(exitCode, 202);
    EXPECT_NE(machine.DosOutput().find("Runtime error 202 at "), std::string::npos);
    EXPECT_TRUE(machine.CursorVisible());  // ended on entry, before any work
}

}  // namespace
