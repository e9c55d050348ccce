// The music component on a simulated PC, for the module commands: samples,
// register writes per tick, and the cost of each tick.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/hsctool/channel_mute.h"
#include "sim/opl2/opl2.h"
#include "tools/module_file/check.h"

namespace hsctool {

// The music component's fade: 63 steps, one a tick.
inline constexpr double kFadeSeconds = 63 * module_file::kTickSeconds;

// What the music component is asked to play: every command that plays a
// module plays it this way.
struct Playing {
    sim::Nanoseconds length = 0;     // of virtual time from StartMusic
    std::optional<double> fadeAt{};  // FadeMusic this many seconds in
    std::optional<int> start{};      // the song position played first (SetMusicPosition), else 0
    Channels muted{};                // kept from sounding (channel_mute.h)
};

// StartMusic, then `playing.length` of virtual time: the OPL2 samples
// (mono), handed to `sink` as they are made; a sink that returns false
// ends the rendering there (and the music is stopped, the chip silenced).
//
// The machine runs in slices of `sliceSeconds` (where the synthesis is
// cut, so that the samples are the same whatever the rest) and goes on
// while the synthesis thread renders what it made, up to `aheadSeconds`
// ahead of the samples handed over; the sink is called after each slice
// with what is ready (perhaps nothing). With `aheadSeconds` 0 the machine
// waits for each slice's samples, so that the sink, which runs inside the
// machine's run, sees the music component's state
// (platform::CurrentMusicPlace) as it stood at the end of the samples it
// gets, and may change it (platform::SetMusicPosition). Returns the number
// of samples handed over.
using SampleSink = std::function<bool(std::span<const std::int16_t>)>;
inline constexpr double kRenderSlice = 0.1;
inline constexpr double kRenderAhead = 1.0;
std::uint64_t RenderSamples(std::span<const std::uint8_t> module, const Playing& playing, sim::Opl2::Core core,
                            const SampleSink& sink, double sliceSeconds = kRenderSlice,
                            double aheadSeconds = kRenderAhead);

// The register writes of the music and their virtual times, for the files
// that hold a chip's writes (VGM, DRO): StartMusic at power-on (time 0),
// so that timer tick n falls at sim::timer::TickTime(n); then
// `playing.length` of virtual time, as RenderSamples plays it. The writes
// from then on (StopMusic's) are left out.
struct ChipWrites {
    std::vector<sim::Opl2::Write> writes;  // in order; time from power-on
    sim::Nanoseconds length = 0;           // of the whole, the playing's
    std::optional<sim::Nanoseconds> loop;  // where playback goes on after the end; set by the caller
};
ChipWrites CaptureWrites(std::span<const std::uint8_t> module, const Playing& playing);

// The register writes of StartMusic (tick 0) and of each of the next
// `ticks` timer ticks (1..ticks), handed to `sink` tick by tick; a sink
// that returns false ends the trace there.
using TickSink = std::function<bool(int tick, std::span<const sim::Opl2::Write> writes)>;
void TraceTicks(std::span<const std::uint8_t> module, int ticks, const TickSink& sink);

// The music stepped by hand (polling) for `ticks` steps: host nanoseconds
// and OPL writes of each step.
struct StepCost {
    std::int64_t hostNanoseconds = 0;
    int writes = 0;
};
std::vector<StepCost> MeasureSteps(std::span<const std::uint8_t> module, int ticks);

}  // namespace hsctool
