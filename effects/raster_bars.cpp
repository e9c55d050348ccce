#include "effects/raster_bars.h"

#include "effects/palette.h"
#include "effects/screen.h"
#include "formats/pit_registers.h"
#include "formats/vga_timing.h"
#include "platform/console.h"
#include "platform/hw.h"
#include "platform/runtime.h"

namespace effects {
namespace {

using Bars = RasterBarsEffect;

constexpr std::uint16_t kLightGreyEntry = 7;   // DAC entry of text colour 7
constexpr std::uint8_t kLightGreyOnBlack = 0x07;
constexpr std::uint16_t kTextCells = 80 * 25;
// Timer clocks from the start of a frame's first line to the start of
// `line` (the timer's 1193182 Hz against the dot clock).
constexpr std::uint32_t ClocksToLine(int line) {
    return static_cast<std::uint32_t>(std::int64_t{line} * formats::kDotsPerLine * formats::pit::kInputHz /
                                      formats::kDotClockHz);
}
// Past the vertical sync, a line of margin either side: the frame can
// begin with the next first line without waiting for a sync.
constexpr std::uint32_t kClocksPastSync = ClocksToLine(formats::kRetraceEndLine + 1);
constexpr std::uint32_t kClocksBeforeNextFrame = ClocksToLine(formats::kLinesPerFrame - 2);
static_assert(kClocksPastSync == 15735 && kClocksBeforeNextFrame == 16948);

// Fixed point with 29 fraction bits: room for x^2 up to (pi/2)^2 in 32 bits.
constexpr int kFraction = 29;
constexpr std::int32_t kOne = std::int32_t{1} << kFraction;
// The angle step pi/510, a quarter of 2 pi / 255.
constexpr std::int32_t kQuarterStep = 3307117;
constexpr int kQuarterSteps = 4 * Bars::kPeriod;  // a full turn

constexpr std::int32_t Multiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>((std::int64_t{a} * b) >> kFraction);
}

// sin x for 0 <= x <= pi/2 by its Taylor series up to x^13, in Horner form:
// x (1 - x^2/(2*3) (1 - x^2/(4*5) (1 - ... (1 - x^2/(12*13))))).
// The next term is below 1e-9; the rounding margin of the table is 5e-5.
constexpr std::int32_t FirstQuadrantSine(std::int32_t x) {
    const std::int32_t square = Multiply(x, x);
    std::int32_t sum = kOne;
    for (int n = 6; n >= 1; --n) {
        sum = kOne - Multiply(square, sum) / ((2 * n) * (2 * n + 1));
    }
    return Multiply(x, sum);
}

// round(105 sin(2 pi i / 255)) + 112, halves away from zero. The angle is
// folded into the first quadrant in whole quarter steps, so the only
// inexact quantities are the step constant and the series.
constexpr std::int16_t PathLine(int i) {
    int quarters = 4 * (i % Bars::kPeriod);
    const bool negative = quarters >= kQuarterSteps / 2;
    if (negative) quarters -= kQuarterSteps / 2;                            // sin(x + pi) = -sin x
    if (quarters > kQuarterSteps / 4) quarters = kQuarterSteps / 2 - quarters;  // sin(pi - x) = sin x
    const std::int32_t sine = FirstQuadrantSine(quarters * kQuarterStep);
    const auto offset = static_cast<std::int16_t>(
        (std::int64_t{Bars::kPathAmplitude} * sine + kOne / 2) >> kFraction);
    return static_cast<std::int16_t>(Bars::kPathCentre + (negative ? -offset : offset));
}

static_assert(PathLine(0) == 112 && PathLine(1) == 115 && PathLine(25) == 173);
static_assert(PathLine(50) == 211 && PathLine(128) == 111 && PathLine(255) == 112);
static_assert(PathLine(60) == 217 && PathLine(67) == 217 && PathLine(188) == 7 && PathLine(195) == 7);

std::uint8_t& Component(DacColor& color, int bar) {
    switch (bar) {
        case 0: return color.Red;
        case 1: return color.Green;
        default: return color.Blue;
    }
}

}  // namespace

void RasterBars(std::uint16_t BarColorIndex) {
    platform::CheckStack(sizeof(Bars));
    Bars bars{.BarColorIndex = BarColorIndex};

    SetCursorHidden(true);
    // The picture shows only through the bars: the entry is black until the
    // first frame recolours it line by line.
    SetColor(static_cast<std::uint8_t>(BarColorIndex), 0, 0, 0);
    for (int j = 0; j < Bars::kBars; ++j) {
        bars.BarPhase[j] = static_cast<std::uint16_t>(Bars::kPhaseSpacing * j);
    }
    if (BarColorIndex == kLightGreyEntry) {
        for (std::uint16_t cell = 0; cell < kTextCells; ++cell) {
            hw::WriteVideo(static_cast<std::uint16_t>(2 * cell + 1), kLightGreyOnBlack);
        }
    }
    bars.BuildSineTable();

    // The key test follows each shown frame: at least one frame is shown.
    do {
        bars.DrawBars();
        bars.ShowBars();
    } while (!platform::KeyWaiting());
    platform::TakeKey();
}

void RasterBarsEffect::BuildSineTable() {
    for (int i = 0; i < kPhases; ++i) SineTable[i] = PathLine(i);
}

void RasterBarsEffect::DrawBars() {
    LineColors = {};
    for (int j = 0; j < kBars; ++j) {
        // Bar j's component on line s + k is k on the way up and, counted
        // from its last line s + 127 back, k on the way down: one store each.
        std::uint8_t* rising = &Component(LineColors[SineTable[BarPhase[j]]], j);
        std::uint8_t* falling = rising + sizeof(DacColor) * (2 * kRamp - 1);
        for (std::uint8_t k = 0; k < kRamp; ++k) {
            *rising = k;
            *falling = k;
            rising += sizeof(DacColor);
            falling -= sizeof(DacColor);
        }
        // (phase mod 255) + 1 for phases 0-255, without a division.
        BarPhase[j] = static_cast<std::uint16_t>(BarPhase[j] >= kPeriod ? 1 : BarPhase[j] + 1);
    }
}

void RasterBarsEffect::ShowBars() {
    const auto index = static_cast<std::uint8_t>(BarColorIndex);
    hw::DisableInterrupts();
    WaitForSync();
    for (int i = 0; i < kTableLines; ++i) {
        const DacColor& line = LineColors[i];
        hw::Out(hw::Port::DacWriteIndex, index);
        hw::Out(hw::Port::DacData, line.Red);
        hw::Out(hw::Port::DacData, line.Green);
        // To the start of the next blanking: the entry changes on the third
        // write, so the line's colour takes effect outside the picture.
        hw::PollWhile(hw::Port::InputStatus1, kDisplayDisabled, kDisplayDisabled);
        if (i == 0) frameStartCount = hw::TimerCount();
        hw::PollWhile(hw::Port::InputStatus1, kDisplayDisabled, 0);
        hw::Out(hw::Port::DacData, line.Blue);
    }
    hw::EnableInterrupts();
}

void RasterBarsEffect::WaitForSync() {
    // The work between two frames (the next frame's table, the key test, a
    // held timer tick with its OPL2 writes) may run on past the vertical
    // sync, into the blanking after it: the timer says where the beam is,
    // however fast the processor and its port reads are.
    if (countsPerClock == 0) {
        // The first frame: after the next sync to begin.
        countsPerClock = hw::TimerCountsPerClock();
        WaitRetrace();
        return;
    }
    const std::uint32_t clocks = static_cast<std::uint16_t>(frameStartCount - hw::TimerCount()) / countsPerClock;
    if (clocks >= kClocksPastSync && clocks < kClocksBeforeNextFrame) return;
    // Before the sync or in it (at once then), or too late for the next
    // frame: the frame after it.
    hw::PollWhile(hw::Port::InputStatus1, kVerticalRetrace, 0);
}

}  // namespace effects
