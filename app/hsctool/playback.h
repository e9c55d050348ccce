// The music component on a simulated PC, for the module commands: samples,
// register writes per tick, and the cost of each tick.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/opl2.h"

namespace hsctool {

// One timer tick, 1193182 / 65536 Hz.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;

// StartMusic, then `seconds` of virtual time: the OPL2 samples (mono).
std::vector<std::int16_t> RenderSamples(std::span<const std::uint8_t> module, double seconds,
                                        sim::Opl2::Core core);

// The register writes of StartMusic (entry 0) and of each of the next
// `ticks` timer ticks (entries 1..ticks).
using TickWrites = std::vector<std::vector<sim::Opl2::Write>>;
TickWrites TraceTicks(std::span<const std::uint8_t> module, int ticks);

// The music stepped by hand (polling) for `ticks` steps: host nanoseconds
// and OPL writes of each step.
struct StepCost {
    std::int64_t hostNanoseconds = 0;
    int writes = 0;
};
std::vector<StepCost> MeasureSteps(std::span<const std::uint8_t> module, int ticks);

}  // namespace hsctool
