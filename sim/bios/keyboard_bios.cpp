// int 16h, the keyboard BIOS: read a key (waiting for one) and look at the
// next one, in the standard and the extended form. Part of the machine: it
// reads the keyboard buffer, and its wait lets time and interrupts pass.
#include <optional>
#include <stdexcept>

#include "formats/bios.h"
#include "sim/machine_impl.h"
#include "sim/scoped_flag.h"

namespace sim {
namespace {

using formats::High;
using formats::KeyboardFunction;

}  // namespace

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
    const ScopedFlag flags = pic.ScopedInterruptFlag(true);
    const Nanoseconds waitFrom = now;
    while (true) {
        if (InterruptsWaiting()) TakeInterrupts();
        if (const auto word = PeekKey(extended)) {
            keyBuffer.Take();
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

void Machine::KeyboardBios(Registers& regs) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    m.Advance(kBiosCallTime);
    const auto function = static_cast<KeyboardFunction>(High(regs.ax));
    switch (function) {
        case KeyboardFunction::ReadKey:
        case KeyboardFunction::ReadExtendedKey: m.ReadKey(regs, function == KeyboardFunction::ReadExtendedKey); break;
        case KeyboardFunction::KeyWaiting:
        case KeyboardFunction::ExtendedKeyWaiting:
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

}  // namespace sim
