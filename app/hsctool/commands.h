// hsctool's commands; each returns the exit status.
#pragma once

#include "app/hsctool/command_line.h"

namespace hsctool {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunRender(const CommandLine& line);
int RunTrace(const CommandLine& line);
int RunBuild(const CommandLine& line);
int RunDump(const CommandLine& line);
int RunInfo(const CommandLine& line);
int RunBench(const CommandLine& line);

}  // namespace hsctool
