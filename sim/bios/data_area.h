// The BIOS data area at segment 40h (drawn in formats/bios.h): the video
// BIOS's record of the screen.
//
// The video BIOS reads its answers (int 10h 03h, 0Fh) from here and writes
// here what it sets; a program may read and write the bytes as memory. The
// other bytes of the area are plain memory that nothing of the machine reads
// (the keyboard buffer and the tick count live in their devices) and start as 0.
#pragma once

#include <array>
#include <cstdint>

#include "formats/bios.h"

namespace sim {

struct BiosData : formats::BiosDataArea {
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
