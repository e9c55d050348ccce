// The hardware interface: everything the intro does to the machine.
//
// One implementation per target: platform/dos/ (a few instructions of real-mode
// inline assembly each) and platform/sim/ (forwards to the simulated PC). The
// intro's code includes only this header to reach the hardware. No heap, no
// exceptions, no virtual calls: every call is a plain function.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hw {

// I/O ports used by the intro.
enum class Port : std::uint16_t {
    OplIndex      = 0x388,  // OPL2 register select (write), status (read)
    OplData       = 0x389,  // OPL2 register data (write)
    DacReadIndex  = 0x3C7,  // DAC: entry whose colour the next three reads of 3C9h give
    DacWriteIndex = 0x3C8,  // DAC: entry the next three writes to 3C9h set
    DacData       = 0x3C9,  // DAC: red, green, blue in turn (6 bits each)
    InputStatus1  = 0x3DA,  // VGA input status 1: bit 0 blanking, bit 3 vertical sync
};

std::uint8_t In(Port port);
void Out(Port port, std::uint8_t value);

// Busy poll: reads `port` while (value AND mask) equals `equals`, one read
// per I/O cycle as an `in / test / jcc` loop does, and returns the first read
// that differs. Interrupts are taken between reads as usual.
std::uint8_t PollWhile(Port port, std::uint8_t mask, std::uint8_t equals);

// Text video memory, segment B800h; offsets count bytes from its start.
inline constexpr std::uint16_t kTextSegment = 0xB800;
inline constexpr std::uint16_t kTextMemoryBytes = 0x8000;  // 32 KiB

std::uint8_t ReadVideo(std::uint16_t offset);
void WriteVideo(std::uint16_t offset, std::uint8_t value);
void CopyToVideo(std::uint16_t offset, std::span<const std::uint8_t> bytes);
void CopyFromVideo(std::uint16_t offset, std::span<std::uint8_t> bytes);

// Register set of a BIOS call: in and out. `zero` is the zero flag on return
// (int 16h function 01h: set when no key is waiting).
struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    bool zero = false;
};

void VideoBios(Registers& regs);     // int 10h
void KeyboardBios(Registers& regs);  // int 16h

// The BIOS data area, segment 40h: the byte at `offset`.
std::uint8_t ReadBiosData(std::uint16_t offset);

// A real-mode far address, offset then segment as in the vector table.
struct FarPtr {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// What an interrupt handler sees of the interrupted program: AX (a handler
// may change it: the critical-error handler returns its action in AL) and
// the address the interrupt returns to (the faulting instruction for a
// divide error).
struct InterruptFrame {
    std::uint16_t ax = 0;
    FarPtr returnAddress;
};
using InterruptHandler = void (*)(InterruptFrame& frame);

// The far address of the entry stub that runs `handler` for interrupt
// `vector`: it saves the interrupted state, switches to the program's data
// segment and stack, calls the handler and returns with iret. Putting the
// address on the vector is the caller's (SetVector). One handler per vector.
FarPtr HandlerEntry(std::uint8_t vector, InterruptHandler handler);

FarPtr GetVector(std::uint8_t vector);              // DOS 35h
void SetVector(std::uint8_t vector, FarPtr entry);  // DOS 25h

// The processor's interrupt-enable flag (cli / sti).
void DisableInterrupts();
void EnableInterrupts();

// Busy wait; the timer and its interrupt are left alone.
void WaitMicroseconds(std::uint32_t microseconds);

// The DOS command tail (PSP 80h): the characters after the program name.
std::string_view CommandTail();

// DOS character output (function 02h).
void DosWriteChar(char c);

// Bytes of stack left below the caller's frame.
std::uint16_t StackFree();

// The segment the program image was loaded at: run-time error addresses are
// given relative to it.
std::uint16_t ImageSegment();

// The far address of program code from a return address of the compiler's
// (__builtin_return_address). The host has no real-mode code addresses and
// gives the start of the image.
FarPtr CodeAddress(const void* returnAddress);

// DOS program end (function 4Ch).
[[noreturn]] void EndProgram(std::uint8_t exitCode);

}  // namespace hw
