// VGA mode 3 beam timing (formats/vga_timing.h) and input status register
// 1 (3DAh) in virtual time. Time 0 is dot 0 of scan line 0 of the first
// frame: the beam starts the active area at power-on.
//
// A frame is complete at the start of vertical sync (line 412).
//
// 3DAh (formats/vga_registers.h): vertical retrace is 1 on lines 412-413,
// display disabled 1 outside the active 720 x 400 area.
#pragma once

#include <cstdint>

#include "formats/vga_registers.h"
#include "formats/vga_timing.h"
#include "sim/types.h"

namespace sim::vga {

using formats::kDotClockHz;
using formats::kDotsPerCharacter;
using formats::kDotsPerLine;
using formats::kLinesPerFrame;
using formats::kRetraceEndLine;
using formats::kRetraceFirstLine;
using formats::kVisibleDots;
using formats::kVisibleLines;
inline constexpr std::int64_t kDotsPerFrame = std::int64_t{kDotsPerLine} * kLinesPerFrame;
inline constexpr std::int64_t kFrameCompleteDot = std::int64_t{kRetraceFirstLine} * kDotsPerLine;

// ---- 3DAh fields ----------------------------------------------------------
inline constexpr std::uint8_t kStatusDisplayDisabled = formats::kDisplayDisabled;
inline constexpr std::uint8_t kStatusVerticalRetrace = formats::kVerticalRetrace;

constexpr bool DisplayDisabled(std::uint8_t status) { return status & kStatusDisplayDisabled; }
constexpr bool VerticalRetrace(std::uint8_t status) { return status & kStatusVerticalRetrace; }

// ---- Dots and nanoseconds -------------------------------------------------
// Dots the beam has begun by time t (t >= 0): floor(t * 28322 / 1e6),
// split so that no product overflows.
constexpr std::int64_t DotAt(Nanoseconds t) {
    constexpr std::int64_t kNsPerMs = kMillisecond;
    constexpr std::int64_t kDotsPerMs = kDotClockHz / 1000;
    return t / kNsPerMs * kDotsPerMs + t % kNsPerMs * kDotsPerMs / kNsPerMs;
}

// The first time at which dot d has begun: ceil(d * 1e6 / 28322).
constexpr Nanoseconds TimeOfDot(std::int64_t d) {
    constexpr std::int64_t kNsPerMs = kMillisecond;
    constexpr std::int64_t kDotsPerMs = kDotClockHz / 1000;
    return d / kDotsPerMs * kNsPerMs + (d % kDotsPerMs * kNsPerMs + kDotsPerMs - 1) / kDotsPerMs;
}

// ---- Beam position --------------------------------------------------------
struct BeamPosition {
    std::int64_t frame = 0;  // frames begun since power-on, from 0
    int line = 0;            // 0-448
    int dot = 0;             // 0-899
};

constexpr BeamPosition PositionOfDot(std::int64_t d) {
    const std::int64_t inFrame = d % kDotsPerFrame;
    return {d / kDotsPerFrame, static_cast<int>(inFrame / kDotsPerLine),
            static_cast<int>(inFrame % kDotsPerLine)};
}

constexpr std::uint8_t StatusAt(BeamPosition p) {
    std::uint8_t s = 0;
    if (p.line >= kVisibleLines || p.dot >= kVisibleDots) s |= kStatusDisplayDisabled;
    if (p.line >= kRetraceFirstLine && p.line < kRetraceEndLine) s |= kStatusVerticalRetrace;
    return s;
}

// The first dot at or after `d` whose status, masked, differs from `equals`;
// -1 when there is none (the masked bits never take another value).
constexpr std::int64_t NextDotWhereStatusDiffers(std::int64_t d, std::uint8_t mask,
                                                 std::uint8_t equals) {
    const BeamPosition p = PositionOfDot(d);
    const std::int64_t frameStart = d - d % kDotsPerFrame;
    const std::int64_t lineStart = frameStart + std::int64_t{p.line} * kDotsPerLine;
    const std::int64_t nextFrame = frameStart + kDotsPerFrame;
    const bool active = p.line < kVisibleLines && p.dot < kVisibleDots;
    const bool retrace = p.line >= kRetraceFirstLine && p.line < kRetraceEndLine;

    // The next dot in each of the three states the register can show.
    std::int64_t nextActive = d;
    if (!active) {
        nextActive = p.line + 1 < kVisibleLines ? lineStart + kDotsPerLine : nextFrame;
    }
    std::int64_t nextBlank = d;  // blanking outside vertical sync
    if (active) {
        nextBlank = lineStart + kVisibleDots;
    } else if (retrace) {
        nextBlank = frameStart + std::int64_t{kRetraceEndLine} * kDotsPerLine;
    }
    std::int64_t nextRetrace = d;
    if (!retrace) {
        nextRetrace = frameStart + kFrameCompleteDot;
        if (p.line >= kRetraceEndLine) nextRetrace += kDotsPerFrame;
    }

    std::int64_t best = -1;
    const auto consider = [&](std::int64_t at, std::uint8_t status) {
        if ((status & mask) != equals && (best < 0 || at < best)) best = at;
    };
    consider(nextActive, 0);
    consider(nextBlank, kStatusDisplayDisabled);
    consider(nextRetrace, kStatusDisplayDisabled | kStatusVerticalRetrace);
    return best;
}

// The scan line the beam is on at some time, with the times of its
// boundaries and its status on each side of dot 720, so that later times on
// the same line, or the next, need no division by the frame or line length.
struct ScanLineTimes {
    std::int64_t firstDot = 0;  // dot 0 of the line, counted from power-on
    Nanoseconds start = 0;      // time of dot 0
    Nanoseconds blank = 0;      // time of dot 720
    Nanoseconds end = 0;        // time of dot 0 of the next line; empty while end = start
    int line = 0;
    std::uint8_t shownStatus = 0;  // dots 0-719
    std::uint8_t blankStatus = 0;  // dots 720-899
    std::uint8_t nextStatus = 0;   // dot 0 of the next line

    bool Contains(Nanoseconds t) const { return t >= start && t < end; }
    std::uint8_t StatusAt(Nanoseconds t) const { return t < blank ? shownStatus : blankStatus; }

    // `start` is TimeOfDot(firstDot), which the line before knows as its end.
    static constexpr ScanLineTimes Of(std::int64_t firstDot, Nanoseconds start, int line) {
        const int next = line + 1 == kLinesPerFrame ? 0 : line + 1;
        return {firstDot,
                start,
                TimeOfDotAfter(firstDot, kVisibleDots),
                TimeOfDotAfter(firstDot, kDotsPerLine),
                line,
                vga::StatusAt({0, line, 0}),
                vga::StatusAt({0, line, kVisibleDots}),
                vga::StatusAt({0, next, 0})};
    }
    static constexpr ScanLineTimes At(Nanoseconds t) {
        const std::int64_t d = DotAt(t);
        const BeamPosition p = PositionOfDot(d);
        return Of(d - p.dot, TimeOfDot(d - p.dot), p.line);
    }
    // The beam moves on to the next line once a scan line: this is on the
    // machine's hot path, hence unsigned arithmetic and the start reused.
    constexpr ScanLineTimes Next() const {
        return Of(firstDot + kDotsPerLine, end, line + 1 == kLinesPerFrame ? 0 : line + 1);
    }

private:
    // TimeOfDot(d + offset) for d >= 0.
    static constexpr Nanoseconds TimeOfDotAfter(std::int64_t d, int offset) {
        constexpr std::uint64_t kNsPerMs = kMillisecond;
        constexpr std::uint64_t kDotsPerMs = kDotClockHz / 1000;
        const auto u = static_cast<std::uint64_t>(d) + static_cast<std::uint64_t>(offset);
        return static_cast<Nanoseconds>(u / kDotsPerMs * kNsPerMs + (u % kDotsPerMs * kNsPerMs + kDotsPerMs - 1) / kDotsPerMs);
    }
};

}  // namespace sim::vga
