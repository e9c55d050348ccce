// hsctool render at the OPL2 core's own speed: in one process, for each
// core, the synthesis alone of the render's OPL2 writes (on a thread of its
// own, cut where the render cuts it: at every write and every slice), then
// the whole `hsctool render MODULE OUT.wav` command (the module read and
// checked, the machine, the background synthesis, the WAV written), and
// the ratio of their wall times. The machine and the file hide behind the
// synthesis when the ratio is near 1.
//
//   build/bench/render_bench [MODULE [SECONDS [RUNS]]]
//   (default: the built-in module, 60 s of music, 5 runs; the speeds are the best)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/hsctool/command_line.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "sim/opl2/opl2.h"

#include "turns.h"

namespace {

using Clock = std::chrono::steady_clock;

// A core write or a cut, at a sample.
struct Step {
    std::uint64_t sample = 0;
    bool write = false;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

// The render's writes as the core receives them, with a cut at the end of
// every slice the render's machine runs.
std::vector<Step> CoreSteps(const hsctool::ChipWrites& chip, double seconds) {
    std::vector<Step> steps;
    sim::Opl2Feed feed;
    sim::Opl2RegisterFile regs{};
    const auto slice = static_cast<sim::Nanoseconds>(hsctool::kRenderSlice * sim::kSecond);
    const auto end = static_cast<sim::Nanoseconds>(seconds * sim::kSecond);
    sim::Nanoseconds nextCut = slice;
    const auto cutUntil = [&](sim::Nanoseconds t) {
        for (; nextCut <= t && nextCut < end; nextCut += slice) steps.push_back({sim::Opl2::SampleAt(nextCut)});
    };
    for (const sim::Opl2::Write& w : chip.writes) {
        cutUntil(w.time);
        regs[w.reg] = w.value;
        for (const sim::Opl2CoreWrite& c : feed.Translate(sim::Opl2::SampleAt(w.time), w.reg, regs)) {
            steps.push_back({c.sample, true, c.reg, c.value});
        }
    }
    cutUntil(end);
    steps.push_back({sim::Opl2::SampleAt(end)});
    return steps;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The synthesis alone, on a thread of its own as the render's runs.
double Synthesis(const std::vector<Step>& steps, sim::Opl2::Core which) {
    double wall = 0;
    std::thread([&] {
        auto core = sim::MakeOpl2Core(which);
        std::vector<std::int16_t> out;
        out.reserve(steps.back().sample);
        std::uint64_t position = 0;
        const auto start = Clock::now();
        for (const Step& step : steps) {
            if (step.sample > position) {
                const std::size_t at = out.size();
                out.resize(at + (step.sample - position));
                core->Render(std::span(out).subspan(at));
                position = step.sample;
            }
            if (step.write) core->Write(step.reg, step.value);
        }
        wall = Seconds(Clock::now() - start);
    }).join();
    return wall;
}

// The whole command, as `hsctool render MODULE OUT.wav --seconds S --opl CORE` runs it.
double Render(const std::string& module, double seconds, const char* core, const std::filesystem::path& out) {
    hsctool::CommandLine line;
    line.command = "render";
    line.files = {module, out.string()};
    line.seconds = seconds;
    line.opl = core;
    const auto start = Clock::now();
    const int status = hsctool::RunRender(line);
    const double wall = Seconds(Clock::now() - start);
    if (status != 0) std::fprintf(stderr, "render_bench: the render failed (%d)\n", status);
    return wall;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string module = argc > 1 ? argv[1] : QVN_BINARY_DIR "/assets/music_module.hsc";
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 60;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const auto loaded = hsctool::LoadModule(module);
    if (!loaded) return 1;
    const std::vector<Step> steps = CoreSteps(hsctool::CaptureWrites(loaded->bytes, {.length = static_cast<sim::Nanoseconds>(seconds * sim::kSecond)}), seconds);
    const auto out = std::filesystem::temp_directory_path() / ("render_bench_" + std::to_string(::getpid()) + ".wav");

    std::printf("hsctool render %s: %.1f s of music, best of %d runs (music / wall seconds)\n", module.c_str(),
                seconds, runs);
    std::printf("  %-9s %14s %14s %23s\n", "", "", "", "render / synthesis");
    std::printf("  %-9s %14s %14s %12s %10s\n", "core", "synthesis", "render", "best", "median");
    for (const auto& [name, which] : {std::pair{"nuked", sim::Opl2::Core::Nuked}, std::pair{"fast", sim::Opl2::Core::Fast}}) {
        const bench::TurnTimes t = bench::InTurns(
            runs, [&] { return Synthesis(steps, which); }, [&] { return Render(module, seconds, name, out); });
        std::printf("  %-9s %13.1fx %13.1fx %12.3f %10.3f  (goal: at most 1.05)\n", name, seconds / t.baseline,
                    seconds / t.measured, t.measured / t.baseline, t.medianRatio);
    }
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    return 0;
}
