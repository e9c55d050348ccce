// One run of a program on a fresh simulated PC: the scripted input, the
// frame hook (window, recorder, the time limit), the outputs at the end.
#pragma once

#include <ostream>

#include "app/intro/options.h"
#include "app/intro/summary.h"
#include "app/intro/window.h"
#include "platform/runtime.h"

namespace app {

inline constexpr int kStatusUsage = 2;
inline constexpr int kStatusTimedOut = 3;
inline constexpr int kStatusFailed = 4;
// Stopped by a signal: 128 + its number, as a shell reports it.
inline constexpr int kStatusSignal = 128;

// Runs `program` with `window` (null: headless) until it ends, the time
// limit passes or the simulation fails; notes and errors go to `log`.
// Returns the final state; its `status` is what `intro` exits with.
Summary Run(const Options& options, Window* window, const platform::Program& program, std::ostream& log);

}  // namespace app
