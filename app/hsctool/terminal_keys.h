// The keys of hsctool play, read from the terminal on standard input
// without waiting and without echo. The terminal's modes are taken while a
// TerminalKeys exists and given back as they were on every way out: its
// end, a signal that ends the program (app_common::RestoreOnFatalSignal),
// and around a stop by Ctrl-Z (SIGTSTP, then SIGCONT). Ctrl-C still
// interrupts as it does in the terminal's modes.
#pragma once

#include <string>

namespace hsctool {

enum class Key {
    None,
    Pause,     // space
    Quit,      // q
    Next,      // n
    Previous,  // p
    Back,      // left arrow
    Forward,   // right arrow
};

class TerminalKeys {
public:
    // Takes the terminal when standard input is one and this process is in
    // its foreground.
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // Why no keys are read ("standard input is not a terminal"), or empty.
    const std::string& Unavailable() const { return unavailable_; }
    // The next key pressed since the last call, or Key::None; other keys
    // are passed over.
    Key Read();

private:
    std::string unavailable_;
    std::string pending_;  // bytes of an escape sequence read so far
};

}  // namespace hsctool
