// The music component on a simulated PC, for the module commands: samples,
// register writes per tick, and the cost of each tick.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sim/opl2/opl2.h"
#include "tools/module_file/check.h"

namespace hsctool {

// The music component's fade: 63 steps, one a tick.
inline constexpr double kFadeSeconds = 63 * module_file::kTickSeconds;

// StartMusic, then `seconds` of virtual time: the OPL2 samples (mono),
// handed to `sink` as they are made, `sliceSeconds` at a time; a sink that
// returns false ends the rendering there (and the music is stopped, the
// chip silenced). With `fadeAt`, FadeMusic is called that many seconds in.
// The sink runs inside the machine's run: it may read the music
// component's state (platform::CurrentMusicPlace). Returns the number of
// samples handed over.
using SampleSink = std::function<bool(std::span<const std::int16_t>)>;
std::uint64_t RenderSamples(std::span<const std::uint8_t> module, double seconds, sim::Opl2::Core core,
                            const SampleSink& sink, std::optional<double> fadeAt = std::nullopt,
                            double sliceSeconds = 0.1);

// The register writes of the music and their virtual times, for the files
// that hold a chip's writes (VGM, DRO): StartMusic at power-on (time 0),
// so that timer tick n falls at sim::timer::TickTime(n); then `seconds`
// of virtual time, with FadeMusic as RenderSamples calls it. The writes
// from `seconds` on (StopMusic's) are left out.
struct ChipWrites {
    std::vector<sim::Opl2::Write> writes;  // in order; time from power-on
    sim::Nanoseconds length = 0;           // of the whole, `seconds`
    std::optional<sim::Nanoseconds> loop;  // where playback goes on after the end; set by the caller
};
ChipWrites CaptureWrites(std::span<const std::uint8_t> module, double seconds,
                         std::optional<double> fadeAt = std::nullopt);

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
