// Mode 3 text: the page layout, the cell attribute and the cursor shape
// (the cell and the shape's fields in formats/vga_registers.h and
// formats/bios.h).
//
// Cursor shapes whose lines are all below 8 are in 8-line units, as
// programs for CGA give them, and are emulated on the 16-line cell as the
// VGA BIOS does: lines 0-3 stay, lines 4-7 move down by 7 (so the normal
// underline 0607h is shown on lines 13-14). A start line below the end line shows no cursor.
#pragma once

#include <cstdint>

#include "formats/bios.h"
#include "formats/vga_registers.h"
#include "sim/vga/font8x16.h"

namespace sim::text {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCellBytes = formats::kTextCellBytes;
inline constexpr int kRowBytes = kColumns * kCellBytes;
inline constexpr int kPageBytes = kRows * kRowBytes;  // 4000
inline constexpr int kMemoryBytes = formats::kTextMemoryBytes;
inline constexpr int kCellHeight = 16;                // scan lines of a row
inline constexpr int kGlyphWidth = 8;
inline constexpr int kCellWidth = 9;
inline constexpr std::uint16_t kBlankCell = 0x0720;   // space, light grey on black
inline constexpr std::uint8_t kMode = static_cast<std::uint8_t>(formats::VideoMode::ColorText80x25);

// The 80-column colour text screens DOS sets up (MODE CON LINES=n): mode 3
// with the 8 x 16 font on 400 lines, the 8 x 8 font on 350 or 400 lines. A
// mode-3 set gives the first. Frames show 25 rows in the 8 x 16 font
// whatever the screen: the rows below the 25th of a taller one are kept in
// text memory and the BIOS data, and not drawn.
struct Screen {
    int rows = kRows;
    int characterHeight = kCellHeight;
};
inline constexpr Screen kScreens[] = {{kRows, kCellHeight}, {43, 8}, {50, 8}};

// ---- Attribute fields -----------------------------------------------------
constexpr bool AttrBlink(std::uint8_t a) { return formats::TextCell::Blink().Get(a); }
constexpr std::uint8_t AttrBackground(std::uint8_t a) { return formats::TextCell::Background().Get(a); }
constexpr std::uint8_t AttrForeground(std::uint8_t a) { return formats::TextCell::Foreground().Get(a); }

using sim::RepeatsEighthColumn;

// ---- Cursor shape fields --------------------------------------------------
inline constexpr std::uint16_t kDefaultCursorShape = static_cast<std::uint16_t>(formats::CursorShape::Underline);
using formats::CursorHidden;

// Scan lines of the cell the cursor covers, after CGA emulation.
struct CursorLines {
    int first = 0;
    int last = -1;  // last < first: none
    constexpr bool Covers(int line) const { return line >= first && line <= last; }
};

constexpr CursorLines CursorLinesOf(std::uint16_t cx) {
    if (CursorHidden(cx)) return {};
    int first = formats::CursorStartLine(cx);
    int last = formats::CursorEndLine(cx);
    if (first < 8 && last < 8) {
        const auto emulate = [](int line) { return line < 4 ? line : line + 7; };
        first = emulate(first);
        last = emulate(last);
    }
    if (last >= kCellHeight) last = kCellHeight - 1;
    return {first, last};
}

static_assert(CursorLinesOf(kDefaultCursorShape).first == 13);
static_assert(CursorLinesOf(kDefaultCursorShape).last == 14);

// ---- Blinking -------------------------------------------------------------
// Blinking characters and the cursor run off the frame counter, as the VGA
// does: blinking characters show for 16 frames and hide for 16; the cursor
// shows for 8 frames and hides for 8. Both show in frame 0.
inline constexpr int kBlinkFrames = 16;
inline constexpr int kCursorBlinkFrames = 8;

constexpr bool BlinkShown(std::uint64_t frame) { return frame / kBlinkFrames % 2 == 0; }
constexpr bool CursorShown(std::uint64_t frame) { return frame / kCursorBlinkFrames % 2 == 0; }

}  // namespace sim::text
