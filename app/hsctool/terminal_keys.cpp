#include "app/hsctool/terminal_keys.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "app/common/process.h"

namespace hsctool {
namespace {

// The modes as found and as set, for the signal handlers as well.
termios gSaved{};
termios gKeys{};
std::atomic<bool> gTaken{false};
struct sigaction gFormerStop {};
struct sigaction gFormerContinue {};

bool InForeground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

void GiveBack() {
    if (gTaken.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
}

// Ctrl-Z: the terminal back as it was, then the stop itself; the keys'
// modes again when the program goes on in the foreground.
void OnStop(int) {
    const int saved = errno;
    GiveBack();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &stop, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);  // stops here until SIGCONT
    stop.sa_handler = OnStop;
    ::sigaction(SIGTSTP, &stop, nullptr);
    if (gTaken.load() && InForeground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &gKeys);
    errno = saved;
}

// SIGCONT without a stop of ours (SIGSTOP, then fg): the keys' modes again.
void OnContinue(int) {
    const int saved = errno;
    if (gTaken.load() && InForeground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &gKeys);
    errno = saved;
}

}  // namespace

TerminalKeys::TerminalKeys() {
    if (::isatty(STDIN_FILENO) != 1) {
        unavailable_ = "standard input is not a terminal";
        return;
    }
    if (!InForeground() || ::tcgetattr(STDIN_FILENO, &gSaved) != 0) {
        unavailable_ = "not in the terminal's foreground";
        return;
    }
    gKeys = gSaved;
    gKeys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    gKeys.c_cc[VMIN] = 0;
    gKeys.c_cc[VTIME] = 0;
    gTaken.store(true);
    app_common::RestoreOnFatalSignal(GiveBack);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnStop;
    ::sigaction(SIGTSTP, &action, &gFormerStop);
    action.sa_handler = OnContinue;
    ::sigaction(SIGCONT, &action, &gFormerContinue);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gKeys);
}

TerminalKeys::~TerminalKeys() {
    if (!gTaken.load()) return;
    GiveBack();
    gTaken.store(false);
    ::sigaction(SIGTSTP, &gFormerStop, nullptr);
    ::sigaction(SIGCONT, &gFormerContinue, nullptr);
    app_common::RestoreOnFatalSignal(nullptr);
}

Key TerminalKeys::Read() {
    if (!unavailable_.empty()) return Key::None;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        // The cursor keys: ESC [ C / D, or ESC O C / D in the keypad's
        // application mode.
        if (c == '\x1b' || (pending_.size() == 1 && (c == '[' || c == 'O'))) {
            pending_.assign(pending_.size() == 1 && c != '\x1b' ? "\x1b[" : "\x1b");
            continue;
        }
        if (pending_.size() == 2) {
            pending_.clear();
            if (c == 'C') return Key::Forward;
            if (c == 'D') return Key::Back;
            continue;  // another sequence: its other bytes are no keys
        }
        pending_.clear();
        switch (c) {
            case ' ': return Key::Pause;
            case 'q': case 'Q': return Key::Quit;
            case 'n': case 'N': return Key::Next;
            case 'p': case 'P': return Key::Previous;
            default: break;
        }
    }
    return Key::None;
}

}  // namespace hsctool
