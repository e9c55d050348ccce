// INTRO.EXE's C++ entry, called by start.S once the segments, the BSS and
// the command tail are set up.
#include "intro/script.h"
#include "platform/runtime.h"

extern "C" [[noreturn]] void DosMain() { platform::RunProgram(intro::RunScript); }
