// The text console over the text page, the BIOS cursor and the BIOS keyboard.
#include "platform/console.h"

#include "formats/bios.h"
#include "formats/vga_registers.h"
#include "platform/hw.h"
#include "platform/runtime.h"

namespace platform {
namespace {

using formats::BiosAx;
using formats::BiosDataArea;
using formats::High;
using formats::KeyboardFunction;
using formats::Low;
using formats::VideoFunction;
using formats::Word;

constexpr std::uint8_t kDefaultColumns = 80;
constexpr std::uint8_t kDefaultRows = 25;
constexpr std::uint8_t kCtrlCCharacter = 3;
constexpr std::uint8_t kExitBreak = 255;
constexpr std::uint8_t kBackgroundBits = formats::TextCell::Background().Mask();
constexpr std::uint8_t kForegroundBits = formats::TextCell::Foreground().Mask();
constexpr std::uint8_t kBlinkBit = formats::TextCell::Blink().Mask();

// The console's own cursor and attribute. Output works from these fields, and the BIOS cursor is
// only set from them, so a BIOS call that moves the cursor elsewhere is not noticed here.
struct ConsoleState {
    std::uint8_t columns = kDefaultColumns;  // window: 1..columns, 1..rows
    std::uint8_t rows = kDefaultRows;
    std::uint8_t column = 0;    // cursor, 0-based within the window
    std::uint8_t row = 0;
    std::uint8_t attribute = 0x07;
    std::uint8_t pendingScanCode = 0;  // second code of an extended key
    // Set in the interrupt handler and polled by ordinary code, hence volatile.
    volatile bool breakPressed = false;
};

ConsoleState console;

// Byte offset of a cell's character; its attribute is the byte after. With 80 columns, column 5 of
// row 2 is at 2 * (2 * 80 + 5) = 330.
std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row) {
    return static_cast<std::uint16_t>(2 * (row * console.columns + column));
}

void UpdateBiosCursor() {
    hw::Registers regs;
    regs.ax = BiosAx(VideoFunction::SetCursorPosition);
    regs.bx = 0;  // page 0
    regs.dx = Word(console.row, console.column);
    hw::VideoBios(regs);
}

// Rows move up from the top down, so each is read before the next one overwrites it. Row 0 is
// lost, and the last row becomes spaces in the current attribute.
void ScrollUp() {
    const std::uint16_t rowBytes = static_cast<std::uint16_t>(2 * console.columns);
    for (std::uint8_t row = 1; row < console.rows; ++row) {
        for (std::uint16_t i = 0; i < rowBytes; ++i) {
            const std::uint16_t from = static_cast<std::uint16_t>(CellOffset(0, row) + i);
            hw::WriteVideo(static_cast<std::uint16_t>(from - rowBytes), hw::ReadVideo(from));
        }
    }
    const std::uint8_t last = static_cast<std::uint8_t>(console.rows - 1);
    for (std::uint8_t column = 0; column < console.columns; ++column) {
        hw::WriteVideo(CellOffset(column, last), ' ');
        hw::WriteVideo(static_cast<std::uint16_t>(CellOffset(column, last) + 1), console.attribute);
    }
}

// The column is kept, so a line feed alone goes straight down. On the last row the text moves
// instead of the cursor.
void NextRow() {
    if (console.row + 1 < console.rows) {
        ++console.row;
    } else {
        ScrollUp();
    }
}

void Beep() {
    hw::Registers regs;
    regs.ax = BiosAx(VideoFunction::Teletype, kBeep);
    hw::VideoBios(regs);
}

void PutCharacter(char c) {
    switch (c) {
        case kBeep: Beep(); return;
        case kBackspace:
            if (console.column > 0) --console.column;
            return;
        case kLineFeed: NextRow(); return;
        case kCarriageReturn: console.column = 0; return;
        default: break;
    }
    const std::uint16_t offset = CellOffset(console.column, console.row);
    hw::WriteVideo(offset, static_cast<std::uint8_t>(c));
    hw::WriteVideo(static_cast<std::uint16_t>(offset + 1), console.attribute);
    // The wrap comes at once, not at the next character: filling the bottom right cell already
    // scrolls the window.
    if (++console.column >= console.columns) {
        console.column = 0;
        NextRow();
    }
}

void EmptyKeyboardBuffer() {
    console.pendingScanCode = 0;
    for (;;) {
        hw::Registers status;
        status.ax = BiosAx(KeyboardFunction::KeyWaiting);
        hw::KeyboardBios(status);
        // The zero flag means an empty buffer. It must be tested before each read, because ReadKey
        // waits for a key when there is none.
        if (status.zero) return;
        hw::Registers read;
        read.ax = BiosAx(KeyboardFunction::ReadKey);
        hw::KeyboardBios(read);
    }
}

// What a Ctrl-Break does at the next console write, key read or close.
void ActOnBreak() {
    if (!console.breakPressed) return;
    // Cleared before the write below, since ConWrite ends in ActOnBreak and would otherwise call
    // itself without end.
    console.breakPressed = false;
    EmptyKeyboardBuffer();
    ConWrite("^C\r\n");
    Halt(kExitBreak);
}

// Runs inside the interrupt, so it only leaves a note; the BIOS calls and the exit wait for
// ActOnBreak.
void OnBreak(hw::InterruptFrame&) { console.breakPressed = true; }

}  // namespace

void ConsoleStartup() {
    hw::Registers mode;
    mode.ax = BiosAx(VideoFunction::GetMode);
    hw::VideoBios(mode);
    const std::uint8_t current = Low(mode.ax) & formats::kModeNumber;
    // Modes 0 to 3 and 7 are the standard text modes; any other number is taken as graphics.
    const bool textMode = current <= 3 || current == 7;
    if (!textMode) {
        hw::Registers set;
        set.ax = BiosAx(VideoFunction::SetMode, static_cast<std::uint8_t>(formats::VideoMode::ColorText80x25));
        hw::VideoBios(set);
        console.columns = kDefaultColumns;
        console.rows = kDefaultRows;
    } else {
        // A text mode has at most 132 columns: the word's high byte is 0.
        console.columns = hw::ReadBiosData(BiosDataArea::kColumns);
        // The BIOS keeps the row count less one: 24 gives 25 rows. A 0 is taken as not filled in
        // and gives the default.
        const std::uint8_t lastRow = hw::ReadBiosData(BiosDataArea::kRowsMinusOne);
        console.rows = lastRow == 0 ? kDefaultRows : static_cast<std::uint8_t>(lastRow + 1);
    }

    hw::Registers cursor;
    cursor.ax = BiosAx(VideoFunction::GetCursor);
    cursor.bx = 0;
    hw::VideoBios(cursor);
    // A cursor outside the window is pulled to its last row or column, so that later cell offsets
    // stay within the page.
    console.row = High(cursor.dx) < console.rows ? High(cursor.dx) : console.rows - 1;
    console.column = Low(cursor.dx) < console.columns ? Low(cursor.dx) : console.columns - 1;
    // Needs the window and cursor set above. The blink bit is dropped, so output does not inherit
    // blinking.
    console.attribute = hw::ReadVideo(static_cast<std::uint16_t>(CellOffset(console.column, console.row) + 1)) &
                        static_cast<std::uint8_t>(~kBlinkBit);

    hw::SetVector(formats::kCtrlBreak, hw::HandlerEntry(formats::kCtrlBreak, OnBreak));
}

void ConsoleShutdown() { ActOnBreak(); }

void ConMoveTo(std::uint8_t column, std::uint8_t row) {
    if (column < 1 || column > console.columns || row < 1 || row > console.rows) return;
    console.column = static_cast<std::uint8_t>(column - 1);
    console.row = static_cast<std::uint8_t>(row - 1);
    UpdateBiosCursor();
}

void ConSetForeground(std::uint8_t color) {
    const std::uint8_t background = console.attribute & kBackgroundBits;
    // Colours 0 to 15 also end blinking, as the background bits leave it out. Higher ones keep
    // their low four bits and blink: 20 on attribute 17h gives 94h.
    console.attribute = color <= kForegroundBits
                            ? static_cast<std::uint8_t>(background | color)
                            : static_cast<std::uint8_t>(background | (color & kForegroundBits) | kBlinkBit);
}

void ConWrite(std::string_view text) {
    for (const char c : text) PutCharacter(c);
    // Once for the whole text, not per character. A break pressed meanwhile is acted on only after
    // the text is complete.
    UpdateBiosCursor();
    ActOnBreak();
}

void ConWrite(char c) { ConWrite(std::string_view(&c, 1)); }

// Widened before multiplying: 500 ms is already 500000, too large for 16 bits.
void WaitMilliseconds(std::uint16_t ms) { hw::WaitMicroseconds(static_cast<std::uint32_t>(ms) * 1000); }

bool KeyWaiting() {
    // The BIOS has already given up this key, so its second half must be reported from here.
    if (console.pendingScanCode != 0) return true;
    hw::Registers regs;
    regs.ax = BiosAx(KeyboardFunction::KeyWaiting);
    hw::KeyboardBios(regs);
    return !regs.zero;
}

// Waits for a key if none is there. An extended key takes two calls: F1, read as 3B00h, gives 0
// and then 3Bh.
char TakeKey() {
    char key;
    if (console.pendingScanCode != 0) {
        key = static_cast<char>(console.pendingScanCode);
        console.pendingScanCode = 0;
    } else {
        hw::Registers regs;
        regs.ax = BiosAx(KeyboardFunction::ReadKey);
        hw::KeyboardBios(regs);
        const std::uint8_t character = Low(regs.ax);
        const std::uint8_t scanCode = High(regs.ax);
        if (regs.ax == 0) {
            key = static_cast<char>(kCtrlCCharacter);  // the word Ctrl-Break queues
        } else {
            key = static_cast<char>(character);
            if (character == 0) console.pendingScanCode = scanCode;
        }
        // Ctrl-C read as a key ends the program as Ctrl-Break does; so does
        // the zero word, which only Ctrl-Break queues: also one pressed
        // before the handler on 1Bh was in place (at start-up).
        if (character == kCtrlCCharacter || regs.ax == 0) console.breakPressed = true;
    }
    // Also reached with a stored scan code, so a break between the two halves of a key is noticed.
    // A scan code of 3 is not mistaken for Ctrl-C, as that test is made only on a fresh read.
    ActOnBreak();
    return key;
}

}  // namespace platform
