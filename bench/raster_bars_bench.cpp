// The raster bars' frame loop with the music playing: how much of the gap
// between table line 349 and the next vertical retrace the loop uses (the
// held timer tick, the key test and DrawBars), in scan lines, over 1000
// frames, and how many retraces it misses. Only port accesses and BIOS
// calls cost virtual time, so the figures come from virtual time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "effects/palette.h"
#include "effects/raster_bars.h"
#include "intro/data.h"
#include "platform/console.h"
#include "platform/music/music.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "sim/vga/vga.h"

namespace {

namespace vga = sim::vga;

constexpr int kFrames = 1000;
constexpr double kLineNs = 1e9 * vga::kDotsPerLine / vga::kDotClockHz;

// The retrace ShowBars waits for when it starts at `t`: the next one that
// begins after t, never one already in progress.
std::int64_t RetraceDotAfter(sim::Nanoseconds t) {
    const std::int64_t dot = vga::DotAt(t);
    const std::int64_t frameStart = dot - dot % vga::kDotsPerFrame;
    std::int64_t retrace = frameStart + vga::kFrameCompleteDot;
    if (dot >= retrace) retrace += vga::kDotsPerFrame;
    return retrace;
}

// Where table line 349 takes effect: the start of the blanking after scan
// line 349 of the frame after that retrace.
std::int64_t Line349Dot(std::int64_t retraceDot) {
    const std::int64_t nextFrame = retraceDot - vga::kFrameCompleteDot + vga::kDotsPerFrame;
    return nextFrame + 349 * vga::kDotsPerLine + vga::kVisibleDots;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main() {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;  // the chip's writes and waits cost the same without sound
    sim::Machine machine(options);

    std::vector<sim::Nanoseconds> ready(kFrames + 1);  // the loop reaches ShowBars
    std::vector<sim::Nanoseconds> returned(kFrames);   // ShowBars returns (after a held tick)
    std::uint64_t ticks = 0;

    const auto wallStart = std::chrono::steady_clock::now();
    platform::sim_target::RunBare(machine, [&] {
        effects::SetTextMode();
        platform::ConsoleStartup();
        platform::StartMusic(hw::FarAddress(intro::MusicModule));
        const std::uint64_t ticksBefore = machine.TicksDelivered();

        // RasterBars' set-up and frame loop, with the times taken around ShowBars.
        effects::RasterBarsEffect bars{.BarColorIndex = 7};
        for (int j = 0; j < effects::RasterBarsEffect::kBars; ++j) {
            bars.BarPhase[j] = static_cast<std::uint16_t>(effects::RasterBarsEffect::kPhaseSpacing * j);
        }
        bars.BuildSineTable();
        for (int frame = 0; frame <= kFrames; ++frame) {
            bars.DrawBars();
            ready[frame] = machine.Now();
            if (frame == kFrames) break;
            bars.ShowBars();
            returned[frame] = machine.Now();
            platform::KeyWaiting();
        }
        ticks = machine.TicksDelivered() - ticksBefore;
        platform::StopMusic();
    });
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::vector<double> gap, tickFrames;
    int missed = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::int64_t retrace = RetraceDotAfter(ready[frame]);
        const sim::Nanoseconds line349 = vga::TimeOfDot(Line349Dot(retrace));
        const double used = static_cast<double>(ready[frame + 1] - line349) / kLineNs;
        gap.push_back(used);
        // Without a tick ShowBars returns within two port accesses of line 349.
        if (returned[frame] - line349 > 4 * sim::kMicrosecond) tickFrames.push_back(used);
        if (RetraceDotAfter(ready[frame + 1]) > retrace + vga::kDotsPerFrame) ++missed;
    }
    const double budget =
        static_cast<double>((vga::kRetraceFirstLine - 349) * vga::kDotsPerLine - vga::kVisibleDots) / vga::kDotsPerLine;
    const double virtualSeconds = static_cast<double>(ready[kFrames] - ready[0]) / 1e9;

    std::printf("raster bars, %d frames with the music playing (%llu ticks)\n", kFrames,
                static_cast<unsigned long long>(ticks));
    std::printf("  gap from line 349 to the next retrace: %.1f scan lines\n", budget);
    std::printf("  used (tick + key test + DrawBars): median %.2f, worst %.2f scan lines\n", Percentile(gap, 0.5),
                *std::max_element(gap.begin(), gap.end()));
    if (!tickFrames.empty()) {
        std::printf("  frames with a held tick: %zu, median %.2f, worst %.2f scan lines\n", tickFrames.size(),
                    Percentile(tickFrames, 0.5), *std::max_element(tickFrames.begin(), tickFrames.end()));
    }
    std::printf("  retraces missed: %d\n", missed);
    std::printf("  %.2f s virtual in %.3f s wall: %.1f x real time\n", virtualSeconds, wallSeconds,
                virtualSeconds / wallSeconds);
    return 0;
}
