#include "app/common/worker.h"

#include <pthread.h>
#include <sched.h>

namespace app_common {

void BecomeBackgroundThread(const char* name) {
    // Both are best effort: a thread that keeps its name or policy still works.
    ::pthread_setname_np(::pthread_self(), name);
    const sched_param batch{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &batch);
}

}  // namespace app_common
