// The run time: start-up, the saved vectors, exit procedures and the end
// sequence, run-time errors, the stack check.
#include "platform/runtime.h"

#include <array>

#include "formats/bios.h"
#include "platform/console.h"

namespace platform {
namespace {

// The vectors start-up saves and the end sequence puts back.
constexpr std::array<std::uint8_t, 19> kSavedVectorNumbers = {
    0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75,
};

using formats::kCriticalError;
using formats::kCtrlC;
using formats::kDivideError;
using formats::kOverlayManager;

// Critical-error handler answer in AL: fail the DOS call.
constexpr std::uint8_t kCriticalErrorFail = 3;

constexpr std::uint8_t kExitCtrlC = 255;
constexpr std::uint16_t kStackReserve = 512;
constexpr std::size_t kMaxExitProcedures = 8;

struct RunTimeState {
    std::array<hw::FarPtr, kSavedVectorNumbers.size()> savedVectors{};
    bool vectorsSaved = false;
    std::array<ExitProcedure, kMaxExitProcedures> exitProcedures{};
    std::size_t exitProcedureCount = 0;
    // A run-time error waiting for its line at the end of the exit sequence.
    std::uint8_t error = 0;
    hw::FarPtr errorAddress;
};

RunTimeState state;

void SaveVectors() {
    for (std::size_t i = 0; i < kSavedVectorNumbers.size(); ++i) {
        state.savedVectors[i] = hw::GetVector(kSavedVectorNumbers[i]);
    }
    state.vectorsSaved = true;
}

void RestoreVectors() {
    if (!state.vectorsSaved) return;
    for (std::size_t i = 0; i < kSavedVectorNumbers.size(); ++i) {
        hw::SetVector(kSavedVectorNumbers[i], state.savedVectors[i]);
    }
    state.vectorsSaved = false;
}

void OnDivideError(hw::InterruptFrame& frame) { RunError(kErrorDivideByZero, frame.returnAddress); }
void OnCtrlC(hw::InterruptFrame&) { Halt(kExitCtrlC); }
void OnCriticalError(hw::InterruptFrame& frame) {
    frame.ax = static_cast<std::uint16_t>((frame.ax & 0xFF00) | kCriticalErrorFail);
}
void OnOverlayError(hw::InterruptFrame& frame) { RunError(kErrorOverlay, frame.returnAddress); }

void Hook(std::uint8_t vector, hw::InterruptHandler handler) {
    hw::SetVector(vector, hw::HandlerEntry(vector, handler));
}

void WriteDos(const char* text) {
    while (*text != '\0') hw::DosWriteChar(*text++);
}

void WriteDecimal3(std::uint8_t value) {
    hw::DosWriteChar(static_cast<char>('0' + value / 100));
    hw::DosWriteChar(static_cast<char>('0' + value / 10 % 10));
    hw::DosWriteChar(static_cast<char>('0' + value % 10));
}

void WriteHex4(std::uint16_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) hw::DosWriteChar(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

void RunProgram(Procedure startup, Procedure main) {
    // Globals start zeroed (static storage); standard input and output need
    // no opening here: the console takes them over.
    SaveVectors();
    Hook(kDivideError, OnDivideError);
    Hook(kCtrlC, OnCtrlC);
    Hook(kCriticalError, OnCriticalError);
    Hook(kOverlayManager, OnOverlayError);
    ConsoleStartup();
    startup();
    main();
    Halt(0);
}

void AddExitProcedure(ExitProcedure procedure) {
    if (state.exitProcedureCount < state.exitProcedures.size()) {
        state.exitProcedures[state.exitProcedureCount++] = procedure;
    }
}

void Halt(std::uint8_t exitCode) {
    // A program ended from inside an interrupt handler never returns from
    // it: give DOS its interrupts back.
    hw::EnableInterrupts();
    // Each procedure is taken off the list before it runs, so that a Halt
    // from inside one goes on with the rest and none runs twice.
    while (state.exitProcedureCount > 0) {
        state.exitProcedures[--state.exitProcedureCount]();
    }
    ConsoleShutdown();
    // The error line comes after the exit procedures, so that it stands on
    // the screen they hand back.
    if (state.error != 0) {
        const std::uint8_t error = state.error;
        state.error = 0;
        WriteDos("Runtime error ");
        WriteDecimal3(error);
        WriteDos(" at ");
        WriteHex4(static_cast<std::uint16_t>(state.errorAddress.segment - hw::ImageSegment()));
        hw::DosWriteChar(':');
        WriteHex4(state.errorAddress.offset);
        WriteDos(".\r\n");
    }
    RestoreVectors();
    hw::EndProgram(exitCode);
}

void RunError(std::uint8_t error, hw::FarPtr address) {
    state.error = error;
    state.errorAddress = address;
    Halt(error);
}

void CheckStack(std::uint16_t localBytes) {
    if (hw::StackFree() < static_cast<std::uint32_t>(localBytes) + kStackReserve) {
        RunError(kErrorStackOverflow, hw::CodeAddress(__builtin_return_address(0)));
    }
}

}  // namespace platform
