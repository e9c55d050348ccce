// The PC BIOS as a program calls it: the video (int 10h) and keyboard
// (int 16h) functions, the BIOS data area and the interrupt vectors used.
//
//   int 10h  AH=00h  set mode AL; AL bit 7 keeps the video memory
//                    (03h: 80 x 25 colour text, default palette and cursor)
//            AH=01h  cursor shape CX
//                    CH  --x-----  cursor hidden
//                    CH  ---xxxxx  start scan line
//                    CL  ---xxxxx  end scan line
//            AH=02h  cursor position of page BH: DH row, DL column
//            AH=03h  cursor of page BH: DH row, DL column, CX shape
//            AH=0Eh  teletype output of AL
//            AH=0Fh  mode: AL mode, AH columns, BH active page
//   int 16h  AH=00h  read a key: AX the key word (scan code high, character low)
//            AH=01h  key waiting: ZF clear and AX the key word, else ZF set
//            AH=10h  read a key, extended keyboard
//            AH=11h  key waiting, extended keyboard
//
// The BIOS data area, segment 40h: the video BIOS's record of the screen.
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
// The interrupt vectors: 256 far pointers at 0000:0000.
//
// Header-only and freestanding.
#pragma once

#include <cstdint>

#include "formats/real_mode.h"

namespace formats {

// Video BIOS functions (int 10h, AH).
enum class VideoFunction : std::uint8_t {
    SetMode = 0x00,
    SetCursorShape = 0x01,
    SetCursorPosition = 0x02,
    GetCursor = 0x03,
    Teletype = 0x0E,
    GetMode = 0x0F,
};

enum class VideoMode : std::uint8_t {
    ColorText80x25 = 0x03,
};

// AL of a mode set: the mode and the bit that keeps the video memory.
inline constexpr std::uint8_t kModeNumber = 0x7F;
inline constexpr std::uint8_t kModeKeepMemory = 0x80;

// Cursor shapes (int 10h 01h, CX): start line high, end line low.
enum class CursorShape : std::uint16_t {
    Hidden = 0x2000,     // CH bit 5 set: no cursor
    Underline = 0x0607,  // lines 6-7 of the cell: the default of mode 3
};

constexpr bool CursorHidden(std::uint16_t cx) { return cx & static_cast<std::uint16_t>(CursorShape::Hidden); }
constexpr int CursorStartLine(std::uint16_t cx) { return High(cx) & 0x1F; }
constexpr int CursorEndLine(std::uint16_t cx) { return Low(cx) & 0x1F; }

// Keyboard BIOS functions (int 16h, AH).
enum class KeyboardFunction : std::uint8_t {
    ReadKey = 0x00,
    KeyWaiting = 0x01,
    ReadExtendedKey = 0x10,
    ExtendedKeyWaiting = 0x11,
};

// AX of a BIOS call: the function in AH, its argument in AL.
constexpr std::uint16_t BiosAx(VideoFunction function, std::uint8_t al = 0) {
    return Word(static_cast<std::uint8_t>(function), al);
}
constexpr std::uint16_t BiosAx(KeyboardFunction function, std::uint8_t al = 0) {
    return Word(static_cast<std::uint8_t>(function), al);
}

// The BIOS data area, as drawn above.
struct BiosDataArea {
    static constexpr std::uint16_t kSegment = 0x0040;
    static constexpr int kBytes = 0x100;
    static constexpr int kPages = 8;

    enum Offset : std::uint16_t {
        kVideoMode = 0x49,
        kColumns = 0x4A,        // word
        kCursorPositions = 0x50,
        kCursorShape = 0x60,    // word
        kActivePage = 0x62,
        kRowsMinusOne = 0x84,   // 0 on BIOSes before the EGA, whose screens have 25 rows
        kCharacterHeight = 0x85,  // word
    };
};

inline constexpr int kVectors = 256;

// The interrupt vectors the program hooks or the PC raises.
enum Vector : std::uint8_t {
    kDivideError = 0x00,
    kCtrlBreak = 0x1B,      // the keyboard interrupt's Ctrl-Break
    kUserTick = 0x1C,       // the timer interrupt's call-out, each tick
    kCtrlC = 0x23,          // DOS: Ctrl-C
    kCriticalError = 0x24,  // DOS: critical error
    kOverlayManager = 0x3F,
};

}  // namespace formats
