// hsctool bench: how fast the music renders on the simulated PC, and what
// one tick of the music component costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/text_out.h"
#include "platform/music/opl2.h"

namespace hsctool {
namespace {

constexpr double kDefaultBenchSeconds = 60;

double WallSeconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Sorts its own copy, so the callers' vectors keep their tick order. An even count gives the upper
// of the two middle values (1, 2, 3, 4 gives 3). `values` must not be empty.
template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int RunBench(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    const double seconds = line.seconds.value_or(kDefaultBenchSeconds);
    TextOut out;
    for (const auto& [name, core] : {std::pair{"nuked", sim::Opl2::Core::Nuked},
                                     std::pair{"fast", sim::Opl2::Core::Fast}}) {
        const auto t0 = std::chrono::steady_clock::now();
        // The samples are dropped as they come, so the time measured holds no encoding or writing
        // of files.
        const std::uint64_t samples =
            RenderSamples(module->bytes, {.length = static_cast<sim::Nanoseconds>(seconds * sim::kSecond)}, core,
                          [](std::span<const std::int16_t>) { return true; });
        const double wall = WallSeconds(std::chrono::steady_clock::now() - t0);
        out.Printf("render %-5s: %.1f s of music in %.3f s wall: %.1f x real time (%llu samples)\n", name,
                   seconds, wall, seconds / wall, static_cast<unsigned long long>(samples));
    }
    // At least 1, so that a very short --seconds still asks for a tick and the mean below never
    // divides by zero.
    const int ticks = std::max(1, static_cast<int>(seconds / module_file::kTickSeconds));
    const std::vector<StepCost> costs = MeasureSteps(module->bytes, ticks);
    std::vector<int> writes, rowWrites;
    std::vector<std::int64_t> host, rowHost;
    long total = 0;
    for (const StepCost& cost : costs) {
        writes.push_back(cost.writes);
        host.push_back(cost.hostNanoseconds);
        total += cost.writes;
        // Ticks without writes count towards the total and the overall medians, but would hide
        // what a busy tick costs: writes of 0, 0, 0 and 12 have a median of 0, while the ticks
        // that write have one of 12.
        if (cost.writes == 0) continue;
        rowWrites.push_back(cost.writes);
        rowHost.push_back(cost.hostNanoseconds);
    }
    const int worst = *std::max_element(writes.begin(), writes.end());
    out.Printf("tick handler over %d ticks: OPL writes per tick median %d, worst %d, mean %.2f\n", ticks,
                Median(writes), worst, static_cast<double>(total) / ticks);
    out.Printf("tick handler host time per tick: median %.2f us, worst %.2f us\n",
                static_cast<double>(Median(host)) / 1000.0,
                static_cast<double>(*std::max_element(host.begin(), host.end())) / 1000.0);
    // Median cannot take an empty vector, and a stretch of music without any write leaves these
    // two empty.
    if (!rowWrites.empty()) {
        out.Printf("ticks that write (%zu): writes median %d; host time median %.2f us\n", rowWrites.size(),
                    Median(rowWrites), static_cast<double>(Median(rowHost)) / 1000.0);
    }
    // One register write is two port writes, the index and the data, each followed by its own
    // number of reads that let the chip settle. At 1 us an access, the product below is in
    // microseconds, and dividing by 1000 gives the milliseconds printed.
    constexpr int kAccessesPerWrite = 2 + platform::opl2::kReadsAfterIndex + platform::opl2::kReadsAfterData;
    out.Printf("simulated ISA time of the worst tick: %d writes x %d port accesses of 1 us = %.2f ms\n", worst,
                kAccessesPerWrite, worst * kAccessesPerWrite / 1000.0);
    return out.Finish();
}

}  // namespace hsctool
