// Recording at the OPL2 core's own speed: in one process, for each core,
// the synthesis alone of a whole intro run's OPL2 writes (rendered on a
// thread of its own, cut where the machine cuts it: at every write and
// every frame),
// then the whole `intro --headless --record DIR` run (app::Run: the machine,
// the background synthesis, the WAV and the contact sheet), and the ratio of
// their wall times. The machine overlaps the synthesis when the ratio is
// near 1.
//
//   build/bench/record_bench [RUNS]   (default 11; the speeds are the best)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/intro/options.h"
#include "app/intro/run.h"
#include "intro/data.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "sim/opl2/opl2.h"

#include "turns.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a headless run without input does: space at second 10 (app/intro/main.cpp).
constexpr sim::Nanoseconds kKeyAt = 10 * sim::kSecond;
constexpr std::uint16_t kSpace = 0x3920;

// A core write or a cut, at a sample.
struct Step {
    std::uint64_t sample = 0;
    bool write = false;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

struct Capture {
    std::vector<Step> steps;
    sim::Nanoseconds end = 0;
};

// The run's writes, as the core receives them, and its frames, from a run
// without rendering or sound (the same run: the machine is deterministic).
Capture CaptureRun() {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    sim::Machine machine(options);
    machine.Opl().KeepLog(false);
    Capture capture;
    sim::Opl2Feed feed;
    machine.Opl().OnWrite([&](const sim::Opl2::Write& w) {
        const std::uint64_t sample = sim::Opl2::SampleAt(w.time);
        for (const sim::Opl2CoreWrite& c : feed.Translate(sample, w.reg, machine.Opl().RegisterFile())) {
            capture.steps.push_back({c.sample, true, c.reg, c.value});
        }
    });
    machine.OnFrame([&](const sim::Frame&) { capture.steps.push_back({sim::Opl2::SampleAt(machine.Now()), false}); });
    machine.ScheduleKey(kKeyAt, kSpace);
    platform::sim_target::RunOnMachine(machine, intro::BuiltInIntro());
    capture.end = machine.Now();
    capture.steps.push_back({sim::Opl2::SampleAt(capture.end), false});
    return capture;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The synthesis alone, on this thread.
double SynthesisHere(const Capture& capture, sim::Opl2::Core which) {
    auto core = sim::MakeOpl2Core(which);
    std::vector<std::int16_t> out;
    out.reserve(sim::Opl2::SampleAt(capture.end));
    std::uint64_t position = 0;
    const auto start = Clock::now();
    for (const Step& step : capture.steps) {
        if (step.sample > position) {
            const std::size_t at = out.size();
            out.resize(at + (step.sample - position));
            core->Render(std::span(out).subspan(at));
            position = step.sample;
        }
        if (step.write) core->Write(step.reg, step.value);
    }
    const double wall = Seconds(Clock::now() - start);
    if (out.size() != sim::Opl2::SampleAt(capture.end)) std::fprintf(stderr, "record_bench: wrong sample count\n");
    return wall;
}

// The synthesis alone on a thread of its own, as the run's synthesis runs:
// on a shared host, threads land on cores of different speeds.
double Synthesis(const Capture& capture, sim::Opl2::Core which) {
    double wall = 0;
    std::thread([&] { wall = SynthesisHere(capture, which); }).join();
    return wall;
}

// The whole --record run, as `intro --headless --record DIR` makes it, into
// a new directory as a first recording is (replacing files adds the file
// system's flush of the old ones on rename, which is not the run's).
double Record(sim::Opl2::Core which, const std::filesystem::path& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    app::Options options;
    options.headless = true;
    options.oplCore = which;
    options.recordDir = dir.string();
    options.keys.push_back({kKeyAt, kSpace});
    std::ostringstream log;
    const auto start = Clock::now();
    const app::Summary summary = app::Run(options, nullptr, intro::BuiltInIntro(), log);
    const double wall = Seconds(Clock::now() - start);
    if (summary.status != 0) std::fprintf(stderr, "record_bench: the run failed: %s", log.str().c_str());
    return wall;
}


}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const auto dir = std::filesystem::temp_directory_path() / ("record_bench_" + std::to_string(::getpid()));
    const Capture capture = CaptureRun();
    const double seconds = static_cast<double>(capture.end) / sim::kSecond;
    std::printf("intro --headless --record: %.3f virtual seconds, best of %d runs (virtual / wall seconds)\n",
                seconds, runs);
    std::printf("  %-9s %14s %14s %23s\n", "", "", "", "run / synthesis");
    std::printf("  %-9s %14s %14s %12s %10s\n", "core", "synthesis", "--record run", "best", "median");
    for (const auto& [name, which] : {std::pair{"accurate", sim::Opl2::Core::Nuked}, std::pair{"fast", sim::Opl2::Core::Fast}}) {
        const bench::TurnTimes t =
            bench::InTurns(runs, [&] { return Synthesis(capture, which); }, [&] { return Record(which, dir); });
        std::printf("  %-9s %13.1fx %13.1fx %12.2f %10.2f  (at most 1.15)\n", name, seconds / t.baseline,
                    seconds / t.measured, t.measured / t.baseline, t.medianRatio);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
