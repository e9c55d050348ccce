// Threads that do a run's side work (encoding pictures, writing files)
// while the machine runs on its own thread.
#pragma once

namespace app_common {

// Called first thing on such a thread: names it (for top, perf and the
// like; at most 15 characters) and schedules it as batch work, so that
// waking it never preempts the thread that woke it: the kernel places it on
// an idle core, or runs it at the next tick, and the machine's thread is
// not held up for a row of PNG or a block of a file.
void BecomeBackgroundThread(const char* name);

}  // namespace app_common
