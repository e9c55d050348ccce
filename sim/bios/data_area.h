// The BIOS data area at segment 40h: the video BIOS's record of the screen.
//
//   40:49h  byte     Current video mode (int 10h 00h AL, bit 7 cleared)
//   40:4Ah  word     Columns on the screen
//   40:50h  8 words  Cursor position of pages 0-7: column (low), row (high)
//   40:60h  word     Cursor shape as int 10h 01h gives it in CX:
//                    end line (low), start line (high)
//   40:62h  byte     Active display page
//   40:84h  byte     Rows on the screen minus 1 (EGA and later; 0 before)
//   40:85h  word     Character height in scan lines
//
// The video BIOS reads its answers (int 10h 03h, 0Fh) from here and writes
// here what it sets; a program may read and write the bytes as memory. The
// other bytes of the area are plain memory that nothing of the machine reads
// (the keyboard buffer and the tick count live in their devices) and start as 0.
#pragma once

#include <array>
#include <cstdint>

#include "sim/vga/text_mode.h"

namespace sim {

struct BiosData {
    static constexpr std::uint16_t kSegment = 0x0040;
    static constexpr int kBytes = 0x100;
    static constexpr int kPages = 8;

    enum Offset : std::uint16_t {
        kVideoMode = 0x49,
        kColumns = 0x4A,
        kCursorPositions = 0x50,
        kCursorShape = 0x60,
        kActivePage = 0x62,
        kRowsMinusOne = 0x84,
        kCharacterHeight = 0x85,
    };

    std::array<std::uint8_t, kBytes> b{};

    std::uint8_t video_mode() const { return b[kVideoMode]; }
    std::uint16_t columns() const { return word(kColumns); }
    std::uint8_t cursor_column(int page) const { return b[kCursorPositions + 2 * page]; }
    std::uint8_t cursor_row(int page) const { return b[kCursorPositions + 2 * page + 1]; }
    std::uint16_t cursor_shape() const { return word(kCursorShape); }
    std::uint8_t active_page() const { return b[kActivePage]; }
    std::uint8_t rows_minus_one() const { return b[kRowsMinusOne]; }
    std::uint16_t character_height() const { return word(kCharacterHeight); }

    void set_video_mode(std::uint8_t mode) { b[kVideoMode] = mode; }
    void set_cursor(int page, std::uint8_t column, std::uint8_t row) {
        b[kCursorPositions + 2 * page] = column;
        b[kCursorPositions + 2 * page + 1] = row;
    }
    void set_cursor_shape(std::uint16_t cx) { set_word(kCursorShape, cx); }

    // What a mode-3 set records, on a screen of `screen.rows` rows (the BIOS
    // itself always sets 25; taller screens come from a font load after it):
    // 80 columns of colour text in page 0, every page's cursor at the top
    // left, the default cursor shape.
    void SetTextMode3(text::Screen screen = text::kScreens[0]) {
        set_video_mode(text::kMode);
        set_word(kColumns, text::kColumns);
        for (int page = 0; page < kPages; ++page) set_cursor(page, 0, 0);
        set_cursor_shape(text::kDefaultCursorShape);
        b[kActivePage] = 0;
        b[kRowsMinusOne] = static_cast<std::uint8_t>(screen.rows - 1);
        set_word(kCharacterHeight, static_cast<std::uint16_t>(screen.characterHeight));
    }

private:
    std::uint16_t word(std::uint16_t at) const { return static_cast<std::uint16_t>(b[at + 1] << 8 | b[at]); }
    void set_word(std::uint16_t at, std::uint16_t value) {
        b[at] = static_cast<std::uint8_t>(value);
        b[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
};

}  // namespace sim
