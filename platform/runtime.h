// The run time: start-up, saved vectors, exit procedures, Halt, run-time
// errors and the stack check.
#pragma once

#include <cstdint>
#include <span>

#include "platform/hw.h"

namespace platform {

using Procedure = void (*)();

// The start-up work of a program whose components need none.
inline void NoStartup() {}

// The data a program is loaded with, as hw::ProgramData and
// hw::ProgramFarData give it back. On DOS it is the EXE's own, stored after
// the code; on the host the runner hands these bytes to the machine.
struct ProgramData {
    std::span<const std::uint8_t> inSegment;
    std::span<const std::uint8_t> farBlock;
};

// A program as the run time runs it: `startup`, the start-up work of the
// components it uses, then `main`; on the host, with its `data`.
struct Program {
    Procedure startup = NoStartup;
    Procedure main = nullptr;
    ProgramData data{};
};

// Start-up (the vectors saved, the run time's handlers, the console, then
// `startup`), then `main`, then Halt(0). The targets' entry points call it
// with a program's two procedures, so that constants there reach the calls.
[[noreturn]] void RunProgram(Procedure startup, Procedure main);

// Exit procedures run once, last registered first, on every way out.
using ExitProcedure = Procedure;
void AddExitProcedure(ExitProcedure procedure);

// The end sequence: exit procedures, console shutdown, the saved vectors
// back, DOS 4Ch with `exitCode`.
[[noreturn]] void Halt(std::uint8_t exitCode);

// Halt(error), writing "Runtime error NNN at SSSS:OOOO." through DOS after
// the exit procedures.
[[noreturn]] void RunError(std::uint8_t error, hw::FarPtr address);

inline constexpr std::uint8_t kErrorDivideByZero = 200;
inline constexpr std::uint8_t kErrorRangeCheck = 201;
inline constexpr std::uint8_t kErrorStackOverflow = 202;
inline constexpr std::uint8_t kErrorOverlay = 208;

// Stack check on entry of a routine whose locals take `localBytes`: ends the
// program with run-time error 202 when less than that plus 512 bytes would
// remain.
void CheckStack(std::uint16_t localBytes);

}  // namespace platform
