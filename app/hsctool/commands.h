// hsctool's commands; each returns the exit status.
#pragma once

#include <optional>
#include <string>

#include "app/hsctool/command_line.h"
#include "tools/module_file/load.h"

namespace hsctool {

using module_file::CheckedModule;

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Before any work: whether the output file `path` can be written (exit 2
// and the OS's reason on stderr when not).
int CheckOutput(const std::string& path);

// Before any work: whether the command's output (its OUT file, or the
// standard output it prints to) is its input file (exit 2, both named on
// stderr, when it is).
int CheckOutputIsNotInput(const CommandLine& line);

// The module file `path`, read and checked; nullopt, with the reason on
// stderr, when it cannot be read or is not a playable module.
std::optional<CheckedModule> LoadModule(const std::string& path);

// How long render plays by default: one pass of the song (at most 600 s),
// or with --fade-at until the fade has ended.
double DefaultLength(const CommandLine& line, const CheckedModule& module);

int RunRender(const CommandLine& line);
int RunPlay(const CommandLine& line);
int RunTrace(const CommandLine& line);
int RunBuild(const CommandLine& line);
int RunDump(const CommandLine& line);
int RunInfo(const CommandLine& line);
int RunBench(const CommandLine& line);

}  // namespace hsctool
