// INTRO.EXE's C++ entry, called by start.S once the segments, the BSS and
// the command tail are set up.
#include "intro/program.h"
#include "platform/runtime.h"

// The procedures as constants, so that the compiler calls them directly
// and, each called once, inlines them.
extern "C" [[noreturn]] void DosMain() { platform::RunProgram(intro::kProgram.startup, intro::kProgram.main); }
