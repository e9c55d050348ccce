// int 10h, the video BIOS: mode 3 set, cursor shape and position, teletype
// output, the mode. Part of the machine: it programs the VGA and keeps its
// record in the BIOS data area through the machine's inside.
#include <algorithm>

#include "formats/bios.h"
#include "sim/machine_impl.h"

namespace sim {
namespace {

using formats::High;
using formats::Low;
using formats::VideoFunction;
using formats::Word;

enum Control : std::uint8_t {
    kBell = 0x07,
    kBackspace = 0x08,
    kLineFeed = 0x0A,
    kCarriageReturn = 0x0D,
};

}  // namespace

void Machine::Impl::SetMode3(bool clear) {
    vga.SetMode3(now, clear);
    RecordTextMode3(text::kScreens[0]);
}

void Machine::Impl::RecordTextMode3(text::Screen screen) {
    bios.SetVideoMode(text::kMode);
    bios.SetColumns(text::kColumns);
    for (int page = 0; page < BiosData::kPages; ++page) bios.SetCursor(page, 0, 0);
    bios.SetCursorShape(text::kDefaultCursorShape);
    bios.SetActivePage(0);
    bios.SetRowsMinusOne(static_cast<std::uint8_t>(screen.rows - 1));
    bios.SetCharacterHeight(static_cast<std::uint16_t>(screen.characterHeight));
}

void Machine::Impl::SetCursorPosition(int page, std::uint8_t column, std::uint8_t row) {
    if (page >= BiosData::kPages) return;
    bios.SetCursor(page, column, row);
    if (page == bios.ActivePage()) vga.SetCursorPosition(now, column, row);
}

void Machine::Impl::SetCursorShape(std::uint16_t cx) {
    bios.SetCursorShape(cx);
    vga.SetCursorShape(now, cx);
}

void Machine::Impl::Teletype(std::uint8_t c) {
    // The character goes where the cursor is and keeps the cell's
    // attribute; a line feed on the last row scrolls the screen up, the new
    // row blank in the attribute of the cell under the cursor.
    const int columns = bios.Columns();
    const int rows = bios.RowsMinusOne() + 1;
    int column = bios.CursorColumn(0);
    int row = bios.CursorRow(0);
    const auto cell = [columns](int x, int y) { return static_cast<std::uint32_t>(2 * (y * columns + x)); };
    const auto lineFeed = [&] {
        if (row + 1 < rows) {
            ++row;
            return;
        }
        const std::uint8_t attribute = vga.ReadText(cell(column, row) + 1);
        for (std::uint32_t i = cell(0, 1); i < cell(0, rows); ++i) {
            vga.WriteText(now, i - cell(0, 1), vga.ReadText(i));
        }
        for (int x = 0; x < columns; ++x) {
            vga.WriteText(now, cell(x, row), ' ');
            vga.WriteText(now, cell(x, row) + 1, attribute);
        }
    };
    switch (c) {
        case kBell: ++beeps; break;
        case kBackspace: column = std::max(column - 1, 0); break;
        case kLineFeed: lineFeed(); break;
        case kCarriageReturn: column = 0; break;
        default:
            vga.WriteText(now, cell(column, row), c);
            if (++column >= columns) {
                column = 0;
                lineFeed();
            }
    }
    SetCursorPosition(0, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
}

void Machine::VideoBios(Registers& regs) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    Nanoseconds cost = kBiosCallTime;
    switch (static_cast<VideoFunction>(High(regs.ax))) {
        case VideoFunction::SetMode: {
            const std::uint8_t mode = Low(regs.ax) & formats::kModeNumber;
            if (mode == text::kMode) {
                m.SetMode3(!(Low(regs.ax) & formats::kModeKeepMemory));
            } else {
                m.bios.SetVideoMode(mode);  // only mode 3 is emulated: the rest is recorded
            }
            cost = kModeSetTime;
            break;
        }
        case VideoFunction::SetCursorShape: m.SetCursorShape(regs.cx); break;
        case VideoFunction::SetCursorPosition: m.SetCursorPosition(High(regs.bx), Low(regs.dx), High(regs.dx)); break;
        case VideoFunction::GetCursor: {
            const int page = High(regs.bx);
            regs.dx = page < BiosData::kPages ? Word(m.bios.CursorRow(page), m.bios.CursorColumn(page)) : 0;
            regs.cx = m.bios.CursorShape();
            break;
        }
        case VideoFunction::Teletype: m.Teletype(Low(regs.ax)); break;
        case VideoFunction::GetMode:
            regs.ax = Word(Low(m.bios.Columns()), m.bios.VideoMode());
            regs.bx = Word(m.bios.ActivePage(), Low(regs.bx));
            break;
    }
    m.Advance(cost);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

}  // namespace sim
