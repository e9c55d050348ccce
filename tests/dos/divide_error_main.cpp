// Entry of DIVZERO.EXE, a test build of the intro's run time whose program
// divides by zero once: the run time must end it with run-time error 200.
// It starts up as the intro does, the music's start-up included.
#include "platform/music/music.h"
#include "platform/runtime.h"

extern "C" void DivideByZero();  // divide_by_zero.S

extern "C" [[noreturn]] void DosMain() {
    platform::RunProgram(platform::MusicStartup, DivideByZero);
}
