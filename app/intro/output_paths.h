// Checks, before anything runs, that the output files named on the command
// line can be written, with the OS's reason when one cannot: a run of many
// seconds should not fail at its end for a mistyped directory.
#pragma once

#include <optional>

#include "app/intro/options.h"

namespace app {

std::optional<UsageError> CheckOutputPaths(const Options& options);

// Whether the options name any output file (a headless run without one
// leaves nothing behind but its exit code).
bool WritesAnything(const Options& options);

}  // namespace app
