// The state of the machine at the end of a run, as JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/machine.h"

namespace app {

// Interrupted: stopped by SIGINT or SIGTERM, the outputs completed.
enum class Outcome { Exited, TimedOut, Failed, Interrupted };

struct Summary {
    Outcome outcome = Outcome::Exited;
    std::optional<int> exitCode;  // the program's, when it ended
    int status = 0;               // what `intro` returns
    std::string error;         // why the run failed, if it did
    double virtualSeconds = 0;
    std::uint64_t frames = 0;
    std::uint64_t ticks = 0;
    bool vectorsRestored = false;  // all 256 vectors as at power-on
    bool oplSilent = false;
    bool interruptsEnabled = false;
    int keysLeft = 0;
    bool textMode = false;
    bool paletteDefault = false;
    bool cursorVisible = false;
    std::string dosOutput;
};

// Reads the observable state of `machine` after the run has stopped. The
// vectors are read through DOS calls, so the clock moves on a little.
Summary Observe(sim::Machine& machine);

std::string ToJson(const Summary& summary);

// Throws app_common::OutputError when the file cannot be written.
void WriteSummary(const std::filesystem::path& path, const Summary& summary);

}  // namespace app
