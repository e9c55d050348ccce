// hsctool: plays, renders, traces, builds, prints and describes HSC-Tracker
// modules. Host only.
#include <cstdio>
#include <string>
#include <vector>

#include "app/common/process.h"
#include "app/common/version.h"
#include "app/hsctool/command_line.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/render_format.h"
#include "app/hsctool/text_out.h"

int main(int argc, char** argv) {
    using namespace hsctool;
    app_common::ReserveStandardDescriptors();
    // An interrupted build or render leaves no temporary file behind.
    app_common::CatchInterrupts(app_common::OnInterrupt::Exit);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    // A line that does not parse ends here with the usage status, the reason on standard error,
    // before any file is looked at.
    if (!line) {
        std::fprintf(stderr, "hsctool: %s (see hsctool --help)\n", error.c_str());
        return kExitUsage;
    }
    // Answered before the command and its files are read, so neither is needed for these two
    // options.
    if (line->help || line->version) {
        TextOut out;
        out.Put(line->help ? kUsage : app_common::VersionText("hsctool"));
        return out.Finish();
    }
    const std::string& c = line->command;
    // Both commands name their output second. A bad one ends the program here, before the module
    // is loaded and played or built.
    if (c == "render" || c == "build") {
        if (const int status = CheckOutput(line->files[1]); status != kExitDone) return status;
    }
    if (const int status = CheckOutputIsNotInput(*line); status != kExitDone) return status;
    if (c == "render") {
        // WhyNotRendered gives a reason when it refuses the output's name or rate; no reason means
        // the render goes ahead.
        if (const auto why = WhyNotRendered(line->files[1], line->rate)) {
            std::fprintf(stderr, "hsctool: %s (see hsctool --help)\n", why->c_str());
            return kExitUsage;
        }
    }
    if (c == "render") return RunRender(*line);
    if (c == "play") return RunPlay(*line);
    if (c == "trace") return RunTrace(*line);
    if (c == "build") return RunBuild(*line);
    if (c == "dump") return RunDump(*line);
    if (c == "info") return RunInfo(*line);
    // Reached by whatever command matched no line above, so a new command needs its own line
    // before this one.
    return RunBench(*line);
}
