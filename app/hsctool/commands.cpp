#include "app/hsctool/commands.h"

#include <algorithm>
#include <cstdio>

#include "app/hsctool/checked_module.h"
#include "app/hsctool/module_file.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/wav.h"
#include "tools/score/score.h"

namespace hsctool {
namespace {

constexpr double kLongestDefaultRender = 600;
constexpr int kDefaultTraceTicks = 64;

sim::Opl2::Core CoreNamed(const std::string& name) {
    return name == "fast" ? sim::Opl2::Core::Fast : sim::Opl2::Core::Nuked;
}

}  // namespace

int RunRender(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    const double seconds = line.seconds.value_or(
        std::min(kLongestDefaultRender, static_cast<double>(module->walk.PassTicks()) * kTickSeconds));
    const std::vector<std::int16_t> samples = RenderSamples(module->bytes, seconds, CoreNamed(line.opl));
    if (!WriteWav(line.files[1], samples, sim::Opl2::kSampleRate)) {
        std::fprintf(stderr, "hsctool: cannot write %s\n", line.files[1].c_str());
        return kExitFailed;
    }
    return kExitDone;
}

int RunTrace(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    const TickWrites ticks = TraceTicks(module->bytes, line.ticks.value_or(kDefaultTraceTicks));
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        std::printf("tick %zu\n", k);
        for (const sim::Opl2::Write& w : ticks[k]) std::printf("%02X %02X\n", w.reg, w.value);
    }
    return kExitDone;
}

int RunBuild(const CommandLine& line) {
    const std::optional<std::string> text = ReadText(line.files[0]);
    if (!text) {
        std::fprintf(stderr, "hsctool: cannot read %s\n", line.files[0].c_str());
        return kExitFailed;
    }
    const score::BuildResult built = score::Build(*text);
    if (!built.error.empty() || built.module.empty()) {
        std::fprintf(stderr, "hsctool: %s: %s\n", line.files[0].c_str(),
                     built.error.empty() ? "no module built" : built.error.c_str());
        return kExitFailed;
    }
    const ModuleCheck check = CheckModule(built.module);
    if (!check.error.empty()) {
        std::fprintf(stderr, "hsctool: %s: %s\n", line.files[0].c_str(), check.error.c_str());
        return kExitFailed;
    }
    if (!WriteBytes(line.files[1], built.module)) {
        std::fprintf(stderr, "hsctool: cannot write %s\n", line.files[1].c_str());
        return kExitFailed;
    }
    return kExitDone;
}

int RunDump(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    const std::string text = score::Dump(module->bytes);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitDone;
}

}  // namespace hsctool
