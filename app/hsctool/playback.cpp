#include "app/hsctool/playback.h"

#include <chrono>
#include <cmath>

#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"

namespace hsctool {
namespace {

sim::Machine::Options QuietMachine(bool synthesize, sim::Opl2::Core core = sim::Opl2::Core::Fast) {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = synthesize;
    options.oplCore = core;
    return options;
}

// Virtual time is spent in slices this long, so that each tick's writes
// can be told apart and samples are taken as they are made.
constexpr std::uint32_t kSliceMicroseconds = 1000;

}  // namespace

std::vector<std::int16_t> RenderSamples(std::span<const std::uint8_t> module, double seconds,
                                        sim::Opl2::Core core) {
    sim::Machine machine(QuietMachine(true, core));
    std::vector<std::int16_t> samples;
    const auto wanted = static_cast<std::size_t>(std::llround(seconds * sim::Opl2::kSampleRate));
    samples.reserve(wanted);
    platform::sim_target::RunBare(machine, [&] {
        hw::EnableInterrupts();
        const sim::Nanoseconds start = machine.Now();
        const sim::Nanoseconds end = start + static_cast<sim::Nanoseconds>(seconds * sim::kSecond);
        platform::StartMusic(module.data());
        while (machine.Now() < end) {
            const sim::Nanoseconds left = end - machine.Now();
            hw::WaitMicroseconds(static_cast<std::uint32_t>(
                std::min<sim::Nanoseconds>(left / sim::kMicrosecond + 1, 100 * kSliceMicroseconds)));
            machine.Opl().RunUntil(machine.Now());
            const std::vector<std::int16_t> made = machine.Opl().TakeSamples();
            samples.insert(samples.end(), made.begin(), made.end());
        }
        platform::StopMusic();
    });
    if (samples.size() > wanted) samples.resize(wanted);
    return samples;
}

TickWrites TraceTicks(std::span<const std::uint8_t> module, int ticks) {
    sim::Machine machine(QuietMachine(false));
    TickWrites writes;
    const auto& log = machine.Opl().Log();
    platform::sim_target::RunBare(machine, [&] {
        hw::EnableInterrupts();
        std::size_t from = log.size();
        auto take = [&] {
            writes.emplace_back(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
            from = log.size();
        };
        platform::StartMusic(module.data());
        const std::uint64_t base = machine.TicksDelivered();
        take();
        for (int k = 1; k <= ticks; ++k) {
            while (machine.TicksDelivered() < base + static_cast<std::uint64_t>(k)) {
                hw::WaitMicroseconds(kSliceMicroseconds);
            }
            take();
        }
        platform::StopMusic();
    });
    return writes;
}

std::vector<StepCost> MeasureSteps(std::span<const std::uint8_t> module, int ticks) {
    sim::Machine machine(QuietMachine(false));
    std::vector<StepCost> costs;
    costs.reserve(static_cast<std::size_t>(ticks));
    const auto& log = machine.Opl().Log();
    platform::sim_target::RunBare(machine, [&] {
        platform::StartMusic(module.data(), /*polling=*/true);
        for (int k = 0; k < ticks; ++k) {
            const std::size_t before = log.size();
            const auto t0 = std::chrono::steady_clock::now();
            platform::PollMusic();
            const auto t1 = std::chrono::steady_clock::now();
            costs.push_back({std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count(),
                             static_cast<int>(log.size() - before)});
        }
        platform::StopMusic();
    });
    return costs;
}

}  // namespace hsctool
