// DOS: the interrupt vectors (35h, 25h), the command tail, character output
// (02h), program end (4Ch), and the DOS screen the program starts from. Part
// of the machine.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bios.h"
#include "sim/machine_impl.h"

namespace sim {
namespace {

using formats::High;
using formats::Low;

// The DOS screen the program starts from: light grey on black, the cursor
// at the start of the line below the command that started it.
constexpr std::uint8_t kPromptAttribute = 0x07;
constexpr std::string_view kPromptLines[] = {"C:\\>cd intro", "", "C:\\INTRO>intro"};

text::Screen ScreenOf(int rows) {
    const auto found = std::ranges::find(text::kScreens, rows, &text::Screen::rows);
    if (found == std::end(text::kScreens)) {
        throw std::invalid_argument("no DOS text screen of " + std::to_string(rows) + " rows (25, 43 or 50)");
    }
    return *found;
}

}  // namespace

void Machine::Impl::LoadPowerOnScreen() {
    RecordTextMode3(ScreenOf(options.textRows));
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
    SetCursorPosition(0, 0, static_cast<std::uint8_t>(row));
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
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    m.dosOutput += c;
    m.Teletype(static_cast<std::uint8_t>(c));
    m.Advance(kDosCallTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

void Machine::Exit(std::uint8_t exitCode) {
    impl_->exited = true;
    impl_->exitCode = exitCode;
}

}  // namespace sim
