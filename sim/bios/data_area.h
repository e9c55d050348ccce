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

    std::array<std::uint8_t, kBytes> bytes{};

    std::uint8_t VideoMode() const { return bytes[kVideoMode]; }
    std::uint16_t Columns() const { return Word(kColumns); }
    std::uint8_t CursorColumn(int page) const { return bytes[kCursorPositions + 2 * page]; }
    std::uint8_t CursorRow(int page) const { return bytes[kCursorPositions + 2 * page + 1]; }
    std::uint16_t CursorShape() const { return Word(kCursorShape); }
    std::uint8_t ActivePage() const { return bytes[kActivePage]; }
    std::uint8_t RowsMinusOne() const { return bytes[kRowsMinusOne]; }
    std::uint16_t CharacterHeight() const { return Word(kCharacterHeight); }

    void SetVideoMode(std::uint8_t mode) { bytes[kVideoMode] = mode; }
    void SetColumns(std::uint16_t columns) { SetWord(kColumns, columns); }
    void SetCursor(int page, std::uint8_t column, std::uint8_t row) {
        bytes[kCursorPositions + 2 * page] = column;
        bytes[kCursorPositions + 2 * page + 1] = row;
    }
    void SetCursorShape(std::uint16_t cx) { SetWord(kCursorShape, cx); }
    void SetActivePage(std::uint8_t page) { bytes[kActivePage] = page; }
    void SetRowsMinusOne(std::uint8_t rowsMinusOne) { bytes[kRowsMinusOne] = rowsMinusOne; }
    void SetCharacterHeight(std::uint16_t lines) { SetWord(kCharacterHeight, lines); }

private:
    std::uint16_t Word(std::uint16_t at) const { return static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at]); }
    void SetWord(std::uint16_t at, std::uint16_t value) {
        bytes[at] = static_cast<std::uint8_t>(value);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
};

}  // namespace sim
