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

#include "formats/io_ports.h"
#include "formats/real_mode.h"
#include "formats/vga_registers.h"

namespace hw {

// I/O ports used by the intro.
using Port = formats::Port;

std::uint8_t In(Port port);
void Out(Port port, std::uint8_t value);

// Busy poll: reads `port` while (value AND mask) equals `equals`, one read
// per I/O cycle as an `in / test / jcc` loop does, and returns the first read
// that differs. Interrupts are taken between reads as usual.
std::uint8_t PollWhile(Port port, std::uint8_t mask, std::uint8_t equals);

// Text video memory, segment B800h; offsets count bytes from its start.
using formats::kTextMemoryBytes;
using formats::kTextSegment;

std::uint8_t ReadVideo(std::uint16_t offset);
void WriteVideo(std::uint16_t offset, std::uint8_t value);
void CopyToVideo(std::uint16_t offset, std::span<const std::uint8_t> bytes);
void CopyFromVideo(std::uint16_t offset, std::span<std::uint8_t> bytes);

// Register set of a BIOS call: in and out.
using Registers = formats::Registers;

void VideoBios(Registers& regs);     // int 10h
void KeyboardBios(Registers& regs);  // int 16h

// The BIOS data area, segment 40h: the byte at `offset`.
std::uint8_t ReadBiosData(std::uint16_t offset);

// A real-mode far address, and what an interrupt handler sees of the
// interrupted program.
using FarPtr = formats::FarPtr;
using InterruptFrame = formats::InterruptFrame;
using InterruptHandler = void (*)(InterruptFrame& frame);

// The far address of the entry stub that runs `handler` for interrupt
// `vector`: it saves the interrupted state, switches to the program's data
// segment and stack, calls the handler and returns with iret. Putting the
// address on the vector is the caller's (SetVector). One handler per vector.
FarPtr HandlerEntry(std::uint8_t vector, InterruptHandler handler);

// The program's data outside its own segment (the music module has a
// segment of its own): `to.size()` bytes from `offset` bytes past `from`.
void CopyFromFar(FarPtr from, std::uint16_t offset, std::span<std::uint8_t> to);
// The far address of bytes in the program's own memory.
FarPtr FarAddress(std::span<const std::uint8_t> bytes);

FarPtr GetVector(std::uint8_t vector);              // DOS 35h
void SetVector(std::uint8_t vector, FarPtr entry);  // DOS 25h

// The processor's interrupt-enable flag (cli / sti).
void DisableInterrupts();
void EnableInterrupts();

// Busy wait; the timer and its interrupt are left alone.
void WaitMicroseconds(std::uint32_t microseconds);

// The timer's counter 0, latched. It falls by TimerCountsPerClock() an
// input clock (1193182 Hz) and wraps at 65536; its rate is left alone.
std::uint16_t TimerCount();
// How far counter 0 falls a clock: 2 in mode 3, 1 in mode 2 (read back from
// the timer).
std::uint8_t TimerCountsPerClock();

// The data the program was loaded with (on DOS stored after its code in the
// EXE and unpacked by the start-up code; on the host handed to the machine
// by the runner): a block in the program's own segment, and the far
// address of a block in a segment of its own.
std::span<const std::uint8_t> ProgramData();
FarPtr ProgramFarData();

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
