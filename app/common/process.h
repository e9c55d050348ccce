// The host programs' process: standard descriptors that were closed, and
// SIGINT/SIGTERM.
#pragma once

namespace app_common {

// Puts a read-only /dev/null on each of descriptors 0-2 that is closed, so
// that no file opened later takes its number: writes to a closed standard
// output or error then fail (EBADF) instead of landing in that file.
void ReserveStandardDescriptors();

enum class OnInterrupt {
    Exit,  // remove the temporary files and end by the signal at once
    Stop,  // note the signal for InterruptSignal(); a second one is taken as Exit
};

// Installs the handler for SIGINT and SIGTERM.
void CatchInterrupts(OnInterrupt mode);

// The signal noted under OnInterrupt::Stop, or 0.
int InterruptSignal();

// What must be put right however the program ends (a terminal's modes):
// `restore` runs, and must be async-signal-safe, when SIGINT or SIGTERM
// end the program (OnInterrupt::Exit, or a second signal under Stop) and
// when one of the signals that end a program by default arrives (SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGABRT, SIGSEGV, SIGBUS,
// SIGFPE, SIGILL), which are caught while it is set; the signal then ends
// the program as it would have. Null: nothing, and those signals are left
// to their former handling. One at a time.
void RestoreOnFatalSignal(void (*restore)());

}  // namespace app_common
