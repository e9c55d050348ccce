#include "app/common/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "app/common/output_file.h"

namespace app_common {
namespace {

std::atomic<int> gCaught{0};
std::atomic<bool> gStop{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void Handle(int signal) {
    int none = 0;
    if (gStop.load() && gCaught.compare_exchange_strong(none, signal)) return;
    RemoveTemporaryFiles();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // delivered when the handler returns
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
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return gCaught.load(); }

}  // namespace app_common
