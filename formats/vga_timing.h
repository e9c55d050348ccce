// VGA mode 3 beam timing: 28.322 MHz dot clock, 9-dot characters, a scan
// line of 900 dots (720 shown, 31.78 us), a frame of 449 lines (400 shown,
// 14.27 ms, 70.09 Hz). Within a frame:
//
//   lines   0-399  active; dots 0-719 shown, dots 720-899 horizontal blanking
//   lines 400-448  vertical blanking; vertical sync on lines 412-413
//
// Header-only and freestanding: the simulated VGA and the raster bars read it.
#pragma once

#include <cstdint>

namespace formats {

inline constexpr std::int64_t kDotClockHz = 28'322'000;
inline constexpr int kDotsPerCharacter = 9;
inline constexpr int kDotsPerLine = 900;
inline constexpr int kVisibleDots = 720;
inline constexpr int kLinesPerFrame = 449;
inline constexpr int kVisibleLines = 400;
inline constexpr int kRetraceFirstLine = 412;
inline constexpr int kRetraceEndLine = 414;  // first line after vertical sync

}  // namespace formats
