/*
 * Keeps descriptors 0-2 occupied and decides how signals end the process. Handle serves SIGINT and
 * SIGTERM, HandleFatal the signals in kFatalSignals. Unless Handle merely notes the signal, both
 * run the restore function, remove the temporary files and raise the signal again. Handlers and
 * ordinary code share their state through lock-free atomics.
 */
#include "app/common/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "app/common/output_file.h"

namespace app_common {
namespace {

std::atomic<int> gCaught{0};
std::atomic<bool> gStop{false};
std::atomic<void (*)()> gRestore{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<void (*)()>::is_always_lock_free);

constexpr int kFatalSignals[] = {SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                 SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction gFormer[std::size(kFatalSignals)];

// Ends the program by `signal` as its default action does.
void EndBy(int signal) {
    // Without the default action put back, the raised signal would only enter the handler again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // delivered when the handler returns
}

void RunRestore() {
    if (void (*restore)() = gRestore.load()) restore();
}

void HandleFatal(int signal) {
    RunRestore();
    RemoveTemporaryFiles();
    EndBy(signal);
}

void Handle(int signal) {
    int none = 0;
    // Under Stop the first signal swaps gCaught from 0 to its number and returns; a second finds
    // it nonzero and goes on to end the program.
    if (gStop.load() && gCaught.compare_exchange_strong(none, signal)) return;
    RunRestore();
    RemoveTemporaryFiles();
    EndBy(signal);
}

}  // namespace

void ReserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is `fd`, the lower ones being open.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

void CatchInterrupts(OnInterrupt mode) {
    gStop.store(mode == OnInterrupt::Stop);
    struct sigaction action {};
    action.sa_handler = Handle;
    // Interrupted calls such as read resume, so a signal merely noted does not fail them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return gCaught.load(); }

void RestoreOnFatalSignal(void (*restore)()) {
    // Only a change from null installs the handlers: doing it again would save HandleFatal itself
    // in gFormer and lose the former actions.
    const bool was = gRestore.exchange(restore) != nullptr;
    if (restore != nullptr && !was) {
        struct sigaction action {};
        action.sa_handler = HandleFatal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &action, &gFormer[i]);
    } else if (restore == nullptr && was) {
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &gFormer[i], nullptr);
    }
}

}  // namespace app_common
