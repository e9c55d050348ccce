// The BIOS and DOS services of the machine, and the screen found at power-on.
#include <stdexcept>
#include <string>

#include "sim/default_palette.h"
#include "sim/machine_impl.h"
#include "sim/scoped_flag.h"
#include "sim/text_mode.h"
#include "sim/vector_table.h"

namespace sim {
namespace {

enum class VideoFunction : std::uint8_t {
    SetMode = 0x00,
    SetCursorShape = 0x01,
    SetCursorPosition = 0x02,
    GetCursor = 0x03,
    Teletype = 0x0E,
    GetMode = 0x0F,
};

constexpr std::uint8_t kBell = 0x07;

enum class KeyboardFunction : std::uint8_t {
    ReadKey = 0x00,
    KeyWaiting = 0x01,
};

constexpr std::uint8_t kModeKeepMemory = 0x80;  // AL bit 7 of a mode set
constexpr std::uint8_t kModeNumber = 0x7F;

constexpr std::uint8_t High(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
constexpr std::uint8_t Low(std::uint16_t w) { return static_cast<std::uint8_t>(w); }
constexpr std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

// The DOS screen the program starts from: light grey on black, the cursor
// at the start of the line below the command that started it.
constexpr std::uint8_t kPromptAttribute = 0x07;
constexpr std::string_view kPromptLines[] = {"C:\\>cd intro", "", "C:\\INTRO>intro"};


}  // namespace

void Machine::Impl::LoadPowerOnScreen() {
    std::vector<std::uint8_t> page(text::kMemoryBytes);
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = Low(text::kBlankCell);
        page[i + 1] = High(text::kBlankCell);
    }
    int row = 0;
    for (std::string_view line : kPromptLines) {
        std::string shown(line);
        if (row == std::size(kPromptLines) - 1) shown += options.commandTail;
        for (std::size_t x = 0; x < shown.size() && x < text::kColumns; ++x) {
            page[row * text::kRowBytes + 2 * x] = static_cast<std::uint8_t>(shown[x]);
            page[row * text::kRowBytes + 2 * x + 1] = kPromptAttribute;
        }
        ++row;
    }
    vga.LoadText(0, page);
    vga.SetCursorPosition(0, 0, static_cast<std::uint8_t>(row));
}

void Machine::Impl::ReadKey(Registers& regs) {
    // The BIOS enables interrupts while it waits for the keyboard interrupt
    // to fill the buffer; its iret restores the caller's flag.
    const ScopedFlag flags(interruptFlag, true);
    const Nanoseconds waitFrom = now;
    while (true) {
        if (InterruptsWaiting()) TakeInterrupts();
        if (const auto word = keyBuffer.Take()) {
            regs.ax = *word;
            return;
        }
        if (!scheduledKeys.empty()) {
            WorkUntil(scheduledKeys.begin()->first);
        } else if (!frameCallbacks.empty() && now - waitFrom < kKeyWaitLimit) {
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
                m.vga.SetMode3(m.now, !(Low(regs.ax) & kModeKeepMemory));
            } else {
                m.vga.SetMode(mode);  // only mode 3 is emulated
            }
            cost = kModeSetTime;
            break;
        }
        case VideoFunction::SetCursorShape: m.vga.SetCursorShape(m.now, regs.cx); break;
        case VideoFunction::SetCursorPosition:
            if (High(regs.bx) == 0) m.vga.SetCursorPosition(m.now, Low(regs.dx), High(regs.dx));
            break;
        case VideoFunction::GetCursor:
            regs.dx = Word(m.vga.CursorRow(), m.vga.CursorColumn());
            regs.cx = m.vga.CursorShape();
            break;
        case VideoFunction::Teletype:
            // Only the bell is emulated: it sounds the speaker and moves nothing.
            if (Low(regs.ax) == kBell) ++m.beeps;
            break;
        case VideoFunction::GetMode:
            regs.ax = Word(text::kColumns, m.vga.Mode());
            regs.bx = Word(0, Low(regs.bx));  // active page 0
            break;
    }
    m.Advance(cost);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

void Machine::KeyboardBios(Registers& regs) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    m.Advance(kBiosCallTime);
    switch (static_cast<KeyboardFunction>(High(regs.ax))) {
        case KeyboardFunction::ReadKey: m.ReadKey(regs); break;
        case KeyboardFunction::KeyWaiting:
            if (const auto word = m.keyBuffer.Peek()) {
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
    const FarPtr value = m.vectors[vector];
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    return value;
}

void Machine::SetVector(std::uint8_t vector, FarPtr v) {
    Impl& m = *impl_;
    m.vectors[vector] = v;
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

std::string_view Machine::CommandTail() const { return impl_->options.commandTail; }

void Machine::DosWriteChar(char c) {
    Impl& m = *impl_;
    m.dosOutput += c;
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

void Machine::Exit(std::uint8_t exitCode) {
    impl_->exited = true;
    impl_->exitCode = exitCode;
}

// ---- Machine: observation -----------------------------------------------------

bool Machine::Exited() const { return impl_->exited; }
std::uint8_t Machine::ExitCode() const { return impl_->exitCode; }
const std::string& Machine::DosOutput() const { return impl_->dosOutput; }
bool Machine::DacIsDefault() const { return impl_->vga.Palette().Entries() == kDefaultPalette; }
bool Machine::InTextMode3() const { return impl_->vga.Mode() == text::kMode; }
bool Machine::CursorVisible() const { return !text::cursor_hidden(impl_->vga.CursorShape()); }
std::uint16_t Machine::CursorShape() const { return impl_->vga.CursorShape(); }
std::uint8_t Machine::CursorColumn() const { return impl_->vga.CursorColumn(); }
std::uint8_t Machine::CursorRow() const { return impl_->vga.CursorRow(); }
std::uint8_t Machine::VideoMode() const { return impl_->vga.Mode(); }
FarPtr Machine::VectorAtPowerOn(std::uint8_t vector) const { return kPowerOnVectors[vector]; }
std::uint16_t Machine::StackBytes() const { return impl_->options.stackBytes; }

}  // namespace sim
