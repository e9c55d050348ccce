// hw.h on the host: every call goes to the simulated machine of this thread.
#include <bit>
#include <cstdint>

#include "formats/pit_registers.h"
#include "platform/hw.h"
#include "platform/sim/current_machine.h"
#include "platform/sim/stack.h"

namespace hw {
namespace {

// Looked up afresh at each call, so a hw call follows whichever UseMachine scope is innermost at
// that moment.
sim::Machine& M() { return platform::sim_target::CurrentMachine(); }

// Entry stubs of the handlers sit in the program's code segment, one per
// vector, at these offsets.
constexpr std::uint16_t kStubBase = 0x0100;
// Vector 75h, for example, enters at 0100h + 10h * 75h = 0850h, and the last one, FFh, at 10F0h,
// so no two vectors share an entry.
constexpr std::uint16_t kStubSize = 0x10;

}  // namespace

std::uint8_t In(Port port) { return M().In(formats::PortNumber(port)); }
void Out(Port port, std::uint8_t value) { M().Out(formats::PortNumber(port), value); }

std::uint8_t PollWhile(Port port, std::uint8_t mask, std::uint8_t equals) {
    return M().PollWhile(formats::PortNumber(port), mask, equals);
}

std::uint8_t ReadVideo(std::uint16_t offset) { return M().ReadVideo(offset); }
void WriteVideo(std::uint16_t offset, std::uint8_t value) { M().WriteVideo(offset, value); }

void CopyToVideo(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The sum is formed in 32 bits, so an offset that runs past FFFFh is not wrapped here
        // before the machine gets it.
        M().WriteVideo(offset + static_cast<std::uint32_t>(i), bytes[i]);
    }
}

void CopyFromVideo(std::uint16_t offset, std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = M().ReadVideo(offset + static_cast<std::uint32_t>(i));
    }
}

void VideoBios(Registers& regs) { M().VideoBios(regs); }

std::uint8_t ReadBiosData(std::uint16_t offset) { return M().ReadBiosData(offset); }

void KeyboardBios(Registers& regs) { M().KeyboardBios(regs); }

FarPtr HandlerEntry(std::uint8_t vector, InterruptHandler handler) {
    const FarPtr entry{static_cast<std::uint16_t>(kStubBase + kStubSize * vector),
                       sim::Machine::kProgramSegment};
    // The handler pointer is captured by value, because the installed code runs long after this
    // call has returned.
    M().InstallCode(entry, [handler](InterruptFrame& frame) {
        // Being a local object, the guard also gives the program's stack figures back when the
        // handler ends the program and ProgramExit unwinds through here.
        platform::sim_target::HandlerStack guard;
        handler(frame);
    });
    return entry;
}

void CopyFromFar(FarPtr from, std::uint16_t offset, std::span<std::uint8_t> to) { M().ReadData(from, offset, to); }
FarPtr FarAddress(std::span<const std::uint8_t> bytes) { return M().MapData(bytes); }

FarPtr GetVector(std::uint8_t vector) { return M().GetVector(vector); }
void SetVector(std::uint8_t vector, FarPtr entry) { M().SetVector(vector, entry); }

void DisableInterrupts() { M().SetInterruptFlag(false); }
void EnableInterrupts() { M().SetInterruptFlag(true); }

void WaitMicroseconds(std::uint32_t microseconds) {
    M().Spend(static_cast<sim::Nanoseconds>(microseconds) * sim::kMicrosecond);
}

// Through the simulated timer's ports, as the DOS layer reads them.
std::uint16_t TimerCount() {
    // The latch freezes the count, so that both reads belong to one moment; the low byte comes
    // first. Reads of 34h and then 12h give 1234h.
    Out(Port::TimerControl, formats::pit::kLatchCounter0);
    const std::uint8_t low = In(Port::TimerCounter0);
    const std::uint8_t high = In(Port::TimerCounter0);
    return static_cast<std::uint16_t>(high << 8 | low);
}

std::uint8_t TimerCountsPerClock() {
    // After this command the next read of counter 0's port gives its status byte instead of a
    // count, so the read must follow directly.
    Out(Port::TimerControl, formats::pit::kReadBackStatus0);
    return static_cast<std::uint8_t>(formats::pit::CountsPerClock(formats::pit::Mode().Get(In(Port::TimerCounter0))));
}

// Under RunBare no data was given, so this span is empty and the far address is a default FarPtr.
std::span<const std::uint8_t> ProgramData() { return platform::sim_target::CurrentData().inSegment; }
FarPtr ProgramFarData() { return platform::sim_target::CurrentData().farBlock; }

std::string_view CommandTail() { return M().CommandTail(); }

void DosWriteChar(char c) { M().DosWriteChar(c); }

std::uint16_t StackFree() { return platform::sim_target::StackFree(); }

std::uint16_t ImageSegment() { return sim::Machine::kProgramSegment; }

// A host code address has no real-mode counterpart, so the argument is ignored. A stack overflow
// found by CheckStack is therefore reported at 0000:0000, since the run time subtracts
// ImageSegment() from this segment.
FarPtr CodeAddress(const void*) { return {0, sim::Machine::kProgramSegment}; }

void EndProgram(std::uint8_t exitCode) {
    // The machine is told first, while the UseMachine scope that M() needs still stands; the throw
    // then unwinds out of that scope.
    M().Exit(exitCode);
    throw platform::sim_target::ProgramExit{exitCode};
}

}  // namespace hw
