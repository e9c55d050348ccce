// hsctool's commands; each returns the exit status.
#pragma once

#include <string>

#include "app/hsctool/command_line.h"

namespace hsctool {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Before any work: whether the output file `path` can be written (exit 2
// and the OS's reason on stderr when not).
int CheckOutput(const std::string& path);

int RunRender(const CommandLine& line);
int RunPlay(const CommandLine& line);
int RunTrace(const CommandLine& line);
int RunBuild(const CommandLine& line);
int RunDump(const CommandLine& line);
int RunInfo(const CommandLine& line);
int RunBench(const CommandLine& line);

}  // namespace hsctool
