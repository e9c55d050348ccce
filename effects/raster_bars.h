// Raster bars: three soft red, green and blue bars on sine paths, drawn by
// rewriting one DAC entry on every scan line, in step with the beam, until a
// key is pressed.
#pragma once

#include <array>
#include <cstdint>

#include "effects/vga.h"

namespace effects {

// Recolours DAC entry BarColorIndex (0-255) per scan line until a key is
// pressed, then takes that key. With entry 7 every attribute of the text
// page becomes 7 first, so that every character shows the bars. On return
// the entry is black, the cursor hidden and interrupts enabled.
void RasterBars(std::uint16_t BarColorIndex);

// The working state of one call of RasterBars, its steps as the methods.
struct RasterBarsEffect {
    static constexpr int kTableLines = 350;  // scan lines driven from the top
    static constexpr int kBars = 3;          // red, green, blue: bar j writes component j
    static constexpr int kPhases = 256;
    static constexpr int kPeriod = 255;      // phases 1-255 trace one period
    static constexpr int kRamp = 64;         // lines of the rising and the falling half
    static constexpr int kPathCentre = 112;  // table line a bar begins on at phase 0
    static constexpr int kPathAmplitude = 105;
    static constexpr std::uint16_t kPhaseSpacing = 25;
    // The scan lines a bar can light: a bar beginning on table line s
    // colours lines s + 1 to s + 126 (its ends are black), and table line n
    // shows from scan line n + 1 on.
    static constexpr int kFirstLitLine = kPathCentre - kPathAmplitude + 2;
    static constexpr int kLastLitLine = kPathCentre + kPathAmplitude + 2 * kRamp - 1;

    std::uint16_t BarColorIndex = 0;
    std::array<std::int16_t, kPhases> SineTable{};   // table line a bar begins on, 7-217
    // The next frame, one colour per line; word-aligned so that clearing it
    // is a string of 32-bit stores.
    alignas(4) std::array<DacColor, kTableLines> LineColors{};
    std::array<std::uint16_t, kBars> BarPhase{};     // index into SineTable per bar
    // Timer counter 0 when the last frame's first line began, and how far
    // it falls a clock (0 until the first frame): where the beam is when
    // the work between two frames is done.
    std::uint16_t frameStartCount = 0;
    std::uint8_t countsPerClock = 0;

    // SineTable[i] := round(105 sin(2 pi i / 255)) + 112, in integer arithmetic.
    void BuildSineTable();
    // The next frame into LineColors; every bar moves on by one phase.
    void DrawBars();
    // One frame: from the first line after the next vertical sync, or after
    // this one when the beam is already past it, line by line, interrupts off.
    void ShowBars();
    // Returns in a vertical blanking at or after its sync.
    void WaitForSync();
};

static_assert(RasterBarsEffect::kFirstLitLine == 9 && RasterBarsEffect::kLastLitLine == 344);

}  // namespace effects
