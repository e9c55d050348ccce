// The BIOS and DOS services of the machine, its BIOS data area, and the
// screen found at power-on.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/bios/bios.h"
#include "sim/keyboard/keyboard.h"
#include "sim/machine_impl.h"
#include "sim/scoped_flag.h"
#include "sim/vga/vga.h"

namespace sim {
namespace {

// Values of AH for int 10h. The underlying type is fixed, so casting any AH value is valid; an
// unlisted one matches no case in VideoBios, leaves the registers alone and costs the usual call
// time.
enum class VideoFunction : std::uint8_t {
    SetMode = 0x00,
    SetCursorShape = 0x01,
    SetCursorPosition = 0x02,
    GetCursor = 0x03,
    Teletype = 0x0E,
    GetMode = 0x0F,
};

// Unscoped, so that Teletype can switch on the raw character byte.
enum Control : std::uint8_t {
    kBell = 0x07,
    kBackspace = 0x08,
    kLineFeed = 0x0A,
    kCarriageReturn = 0x0D,
};

enum class KeyboardFunction : std::uint8_t {
    ReadKey = 0x00,
    KeyWaiting = 0x01,
    ReadExtendedKey = 0x10,
    ExtendedKeyWaiting = 0x11,
};

constexpr std::uint8_t kModeKeepMemory = 0x80;  // AL bit 7 of a mode set
// Splits AL together with the bit above: 83h is mode 03h with the memory kept.
constexpr std::uint8_t kModeNumber = 0x7F;

constexpr std::uint8_t High(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
constexpr std::uint8_t Low(std::uint16_t w) { return static_cast<std::uint8_t>(w); }
constexpr std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

// The DOS screen the program starts from: light grey on black, the cursor
// at the start of the line below the command that started it.
constexpr std::uint8_t kPromptAttribute = 0x07;
// LoadPowerOnScreen appends the command tail to the last of these lines, so that one must stay the
// command that starts the program.
constexpr std::string_view kPromptLines[] = {"C:\\>cd intro", "", "C:\\INTRO>intro"};

// The throw reaches the caller of Machine's constructor by way of LoadPowerOnScreen.
text::Screen ScreenOf(int rows) {
    const auto found = std::ranges::find(text::kScreens, rows, &text::Screen::rows);
    if (found == std::end(text::kScreens)) {
        throw std::invalid_argument("no DOS text screen of " + std::to_string(rows) + " rows (25, 43 or 50)");
    }
    return *found;
}

}  // namespace

// The display and the BIOS data area each keep their own state; both must be set, or the BIOS
// calls would answer differently from what is shown.
void Machine::Impl::SetMode3(bool clear) {
    vga.SetMode3(now, clear);
    bios.SetTextMode3();
}

void Machine::Impl::SetCursorPosition(int page, std::uint8_t column, std::uint8_t row) {
    if (page >= BiosData::kPages) return;
    // The cursor is recorded for every valid page, but the display's cursor moves for the active
    // page alone. A page out of range is ignored.
    bios.set_cursor(page, column, row);
    if (page == bios.active_page()) vga.SetCursorPosition(now, column, row);
}

// Kept twice: CursorShape() answers from the BIOS record, CursorVisible() from the display.
void Machine::Impl::SetCursorShape(std::uint16_t cx) {
    bios.set_cursor_shape(cx);
    vga.SetCursorShape(now, cx);
}

void Machine::Impl::Teletype(std::uint8_t c) {
    // The character goes where the cursor is and keeps the cell's
    // attribute; a line feed on the last row scrolls the screen up, the new
    // row blank in the attribute of the cell under the cursor.
    const int columns = bios.columns();
    // The BIOS data area stores the last row's number, so a 25-row screen holds 24.
    const int rows = bios.rows_minus_one() + 1;
    int column = bios.cursor_column(0);
    int row = bios.cursor_row(0);
    // Byte offset of a cell: two bytes each, character first, then attribute. With 80 columns,
    // column 3 of row 2 is at 2 * (2 * 80 + 3) = 326.
    const auto cell = [columns](int x, int y) { return static_cast<std::uint32_t>(2 * (y * columns + x)); };
    const auto lineFeed = [&] {
        if (row + 1 < rows) {
            ++row;
            return;
        }
        // Read before the scroll, which moves this cell's row up. A line feed on the last row
        // leaves `row` unchanged.
        const std::uint8_t attribute = vga.ReadText(cell(column, row) + 1);
        // Copies each byte one row up. Going upward through memory matters: the target always lies
        // below the source, so no byte is overwritten before it has been read.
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
        // Moves left without erasing and stops at column 0; it does not go back to the row above.
        case kBackspace: column = std::max(column - 1, 0); break;
        case kLineFeed: lineFeed(); break;
        case kCarriageReturn: column = 0; break;
        default:
            vga.WriteText(now, cell(column, row), c);
            // The wrap happens as soon as the last column is written, not at the next character,
            // so filling the bottom right cell scrolls the screen at once.
            if (++column >= columns) {
                column = 0;
                lineFeed();
            }
    }
    // `column` and `row` are working copies until here; this stores them in the BIOS data area and
    // moves the visible cursor. No time passes in this method: its callers charge for it.
    SetCursorPosition(0, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
}

void Machine::Impl::LoadPowerOnScreen() {
    // Comes first because it rejects an unsupported row count before any screen memory is loaded.
    bios.SetTextMode3(ScreenOf(options.textRows));
    std::vector<std::uint8_t> page(text::kMemoryBytes);
    // Blanks the whole text memory, not just the visible rows, so that nothing undefined lies
    // beyond the screen.
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = Low(text::kBlankCell);
        page[i + 1] = High(text::kBlankCell);
    }
    int row = 0;
    for (std::string_view line : kPromptLines) {
        std::string shown(line);
        if (row == std::size(kPromptLines) - 1) shown += options.commandTail;
        // A command line too long for the row is cut and not wrapped, so the cursor row below does
        // not depend on its length.
        for (std::size_t x = 0; x < shown.size() && x < text::kColumns; ++x) {
            page[row * text::kRowBytes + 2 * x] = static_cast<std::uint8_t>(shown[x]);
            page[row * text::kRowBytes + 2 * x + 1] = kPromptAttribute;
        }
        ++row;
    }
    vga.LoadText(0, page);
    // `row` now equals the number of prompt lines, 3, which is the row just below the command.
    SetCursorPosition(0, 0, static_cast<std::uint8_t>(row));
}

// Returns the next word and leaves it in the buffer. The standard functions are not free of side
// effects, though: enhanced-only words ahead of the first standard one are removed, so a later
// enhanced call no longer finds them.
std::optional<std::uint16_t> Machine::Impl::PeekKey(bool extended) {
    while (const auto stored = keyBuffer.Peek()) {
        if (extended) return keyboard::ExtendedWord(*stored);
        if (const auto word = keyboard::StandardWord(*stored)) return word;
        keyBuffer.Take();  // an enhanced-only word: the standard functions drop it
    }
    return std::nullopt;
}

void Machine::Impl::ReadKey(Registers& regs, bool extended) {
    // The BIOS enables interrupts while it waits for the keyboard interrupt
    // to fill the buffer; its iret restores the caller's flag.
    const ScopedFlag flags(interruptFlag, true);
    // The wait limit applies when no key is scheduled and frame callbacks might still supply one;
    // a scheduled key is waited for however far off it is.
    const Nanoseconds waitFrom = now;
    while (true) {
        // Must precede the look at the buffer: a key that has fallen due gets there only when its
        // interrupt is served.
        if (InterruptsWaiting()) TakeInterrupts();
        if (const auto word = PeekKey(extended)) {
            // PeekKey left the word it returned at the front of the buffer, so this removes
            // exactly that one.
            keyBuffer.Take();
            regs.ax = *word;
            return;
        }
        if (!scheduledKeys.empty()) {
            // Passes time up to the key instead of polling. The key may still yield no word for a
            // standard read, in which case the loop waits for the next one.
            WorkUntil(scheduledKeys.begin()->first);
        } else if (!frameCallbacks.empty() && now - waitFrom < kKeyWaitLimit) {
            // Waits one frame at a time, since each completed frame runs the callbacks, which may
            // schedule a key.
            WorkUntil(vga.FrameCompleteTime());
        } else {
            throw std::runtime_error(
                "program hang: int 16h waits for a key and no key event is scheduled");
        }
    }
}

// ---- Machine: BIOS and DOS ---------------------------------------------------

void Machine::VideoBios(Registers& regs) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    Nanoseconds cost = kBiosCallTime;
    switch (static_cast<VideoFunction>(High(regs.ax))) {
        case VideoFunction::SetMode: {
            const std::uint8_t mode = Low(regs.ax) & kModeNumber;
            if (mode == text::kMode) {
                m.SetMode3(!(Low(regs.ax) & kModeKeepMemory));
            } else {
                // The display is left as it was, while InTextMode3() and VideoMode() report the
                // new number.
                m.bios.set_video_mode(mode);  // only mode 3 is emulated: the rest is recorded
            }
            cost = kModeSetTime;
            break;
        }
        case VideoFunction::SetCursorShape: m.SetCursorShape(regs.cx); break;
        // BH is the page, DH the row and DL the column; SetCursorPosition takes the column before
        // the row, hence DL first.
        case VideoFunction::SetCursorPosition: m.SetCursorPosition(High(regs.bx), Low(regs.dx), High(regs.dx)); break;
        case VideoFunction::GetCursor: {
            const int page = High(regs.bx);
            // DH gets the row and DL the column; a page out of range reads as 0, 0. The cursor
            // shape is shared by all pages.
            regs.dx = page < BiosData::kPages ? Word(m.bios.cursor_row(page), m.bios.cursor_column(page)) : 0;
            regs.cx = m.bios.cursor_shape();
            break;
        }
        case VideoFunction::Teletype: m.Teletype(Low(regs.ax)); break;
        case VideoFunction::GetMode:
            // AH gets the columns and AL the mode: 80 columns in mode 3 give 5003h. The page goes
            // to BH, and BL keeps the caller's value.
            regs.ax = Word(Low(m.bios.columns()), m.bios.video_mode());
            regs.bx = Word(m.bios.active_page(), Low(regs.bx));
            break;
    }
    // The service has already taken effect at the time of the call; its cost passes afterwards, 1
    // ms for any mode set and 10 us otherwise.
    m.Advance(cost);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

std::uint8_t Machine::ReadBiosData(std::uint16_t offset) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    const std::uint8_t value = offset < BiosData::kBytes ? m.bios.b[offset] : 0;
    m.Advance(kMemoryAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    return value;
}

void Machine::WriteBiosData(std::uint16_t offset, std::uint8_t value) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    if (offset < BiosData::kBytes) m.bios.b[offset] = value;
    m.Advance(kMemoryAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

void Machine::KeyboardBios(Registers& regs) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    // Unlike the video calls, the cost passes before the work, so the wait in ReadKey is counted
    // from after it.
    m.Advance(kBiosCallTime);
    const auto function = static_cast<KeyboardFunction>(High(regs.ax));
    switch (function) {
        case KeyboardFunction::ReadKey:
        case KeyboardFunction::ReadExtendedKey: m.ReadKey(regs, function == KeyboardFunction::ReadExtendedKey); break;
        case KeyboardFunction::KeyWaiting:
        case KeyboardFunction::ExtendedKeyWaiting:
            // The zero flag is clear when a key waits, and AX is left alone when none does. The
            // look comes before the interrupts at the end of the call, so a key whose interrupt is
            // still pending is reported by the next call, not this one.
            if (const auto word = m.PeekKey(function == KeyboardFunction::ExtendedKeyWaiting)) {
                regs.ax = *word;
                regs.zero = false;
            } else {
                regs.zero = true;
            }
            break;
    }
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

FarPtr Machine::GetVector(std::uint8_t vector) {
    Impl& m = *impl_;
    // Read before the time passes, so a handler run by the interrupts below cannot change the
    // answer.
    const FarPtr value = m.vectors[vector];
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    return value;
}

void Machine::SetVector(std::uint8_t vector, FarPtr v) {
    Impl& m = *impl_;
    // Stored before interrupts are taken, so one already pending runs the new handler.
    m.vectors[vector] = v;
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

// A view into the machine's own options: it must not outlive the Machine.
std::string_view Machine::CommandTail() const { return impl_->options.commandTail; }

void Machine::DosWriteChar(char c) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    // The log keeps every character as given, control codes included, while Teletype acts on them.
    m.dosOutput += c;
    m.Teletype(static_cast<std::uint8_t>(c));
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

void Machine::Exit(std::uint8_t exitCode) {
    // Nothing here stops the machine; later calls still run, so the caller must check or unwind by
    // itself.
    impl_->exited = true;
    impl_->exitCode = exitCode;
}

// ---- Machine: observation -----------------------------------------------------

bool Machine::Exited() const { return impl_->exited; }
std::uint8_t Machine::ExitCode() const { return impl_->exitCode; }
const std::string& Machine::DosOutput() const { return impl_->dosOutput; }
bool Machine::DacIsDefault() const { return impl_->vga.Palette().Entries() == kDefaultPalette; }
// Answers from the BIOS record, so it turns false after a set of another mode although the display
// has not changed.
bool Machine::InTextMode3() const { return impl_->bios.video_mode() == text::kMode; }
bool Machine::CursorVisible() const { return !text::cursor_hidden(impl_->vga.CursorShape()); }
std::uint16_t Machine::CursorShape() const { return impl_->bios.cursor_shape(); }
// Page 0's cursor, whichever page is active.
std::uint8_t Machine::CursorColumn() const { return impl_->bios.cursor_column(0); }
std::uint8_t Machine::CursorRow() const { return impl_->bios.cursor_row(0); }
std::uint8_t Machine::VideoMode() const { return impl_->bios.video_mode(); }
// Reads the constant power-on table, so SetVector does not affect it.
FarPtr Machine::VectorAtPowerOn(std::uint8_t vector) const { return kPowerOnVectors[vector]; }
std::uint16_t Machine::StackBytes() const { return impl_->options.stackBytes; }

}  // namespace sim
