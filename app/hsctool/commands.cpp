#include "app/hsctool/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/common/output_file.h"
#include "app/common/process.h"
#include "app/common/progress.h"
#include "app/common/same_file.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/text_out.h"
#include "tools/module_file/describe.h"
#include "tools/score/score.h"

namespace hsctool {
namespace {

constexpr int kDefaultTraceTicks = 64;

int Failed(const char* error) {
    std::fprintf(stderr, "hsctool: %s\n", error);
    return kExitFailed;
}

}  // namespace

sim::Opl2::Core CoreNamed(const std::string& name) {
    return name == "fast" ? sim::Opl2::Core::Fast : sim::Opl2::Core::Nuked;
}

int CheckOutput(const std::string& path) {
    if (const auto why = app_common::WhyNotWritable(path)) {
        std::fprintf(stderr, "hsctool: cannot write %s: %s\n", path.c_str(), why->c_str());
        return kExitUsage;
    }
    return kExitDone;
}

int CheckOutputIsNotInput(const CommandLine& line) {
    const std::string& c = line.command;
    if (c == "play") return kExitDone;
    if (c == "render") return CheckRenderOutputs(line);
    // render and build write their OUT file; the others print to standard output.
    const bool writesFile = c == "render" || c == "build";
    std::vector<app_common::NamedFile> inputs;
    for (std::size_t i = 0; i < line.files.size() - (writesFile ? 1 : 0); ++i) {
        inputs.push_back({c == "build" ? "SCORE" : "FILE.hsc", line.files[i]});
    }
    app_common::NamedFile output{"", std::string(app_common::kStandardOutput)};
    if (c == "render") output = {"OUT", line.files.back()};
    if (c == "build") output = {"OUT.hsc", line.files.back()};
    if (const auto same = app_common::FindSameFile(inputs, {&output, 1})) {
        std::fprintf(stderr, "hsctool: %s\n", same->c_str());
        return kExitUsage;
    }
    return kExitDone;
}

std::optional<CheckedModule> LoadModule(const std::string& path) {
    module_file::LoadResult loaded = module_file::LoadModule(path);
    if (!loaded.error.empty()) {
        Failed(loaded.error.c_str());
        return std::nullopt;
    }
    return std::move(loaded.module);
}

int RunTrace(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    TextOut out;
    TraceTicks(module->bytes, line.ticks.value_or(kDefaultTraceTicks),
               [&](int tick, std::span<const sim::Opl2::Write> writes) {
                   out.Printf("tick %d\n", tick);
                   for (const sim::Opl2::Write& w : writes) out.Printf("%02X %02X\n", w.reg, w.value);
                   return !out.Failed();
               });
    return out.Finish();
}

int RunBuild(const CommandLine& line) {
    const module_file::LoadResult built = module_file::BuildModule(line.files[0]);
    if (!built.error.empty()) return Failed(built.error.c_str());
    try {
        app_common::WriteWholeFile(line.files[1], built.module.bytes);
    } catch (const app_common::OutputError& e) {
        return Failed(e.what());
    }
    return kExitDone;
}

int RunDump(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    TextOut out;
    out.Put(score::Dump(module->bytes));
    return out.Finish();
}

int RunInfo(const CommandLine& line) {
    TextOut out;
    const bool several = line.files.size() > 1;
    int status = kExitDone;
    for (std::size_t i = 0; i < line.files.size() && !out.Failed(); ++i) {
        // A file that is no module is said on standard error, and the others go on.
        const std::optional<CheckedModule> module = LoadModule(line.files[i]);
        if (!module) {
            status = kExitFailed;
            continue;
        }
        if (several) out.Printf("%sfile: %s\n", i > 0 ? "\n" : "", line.files[i].c_str());
        out.Put(module_file::DescribeModule(*module));
    }
    const int written = out.Finish();
    return written != kExitDone ? written : status;
}

}  // namespace hsctool
