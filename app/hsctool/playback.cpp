#include "app/hsctool/playback.h"

#include <algorithm>
#include <cassert>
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
// Capturing takes nothing between slices: it runs in long ones.
constexpr sim::Nanoseconds kCaptureSlice = sim::kSecond;

}  // namespace

namespace {

// StartMusic at the machine's present time, then `seconds` of virtual time
// in slices of at most `slice`, FadeMusic at `fadeAt` seconds; `sliceDone`
// runs after each slice and ends the playing when it returns false. Then
// StopMusic.
void PlayFor(sim::Machine& machine, std::span<const std::uint8_t> module, double seconds,
             std::optional<double> fadeAt, sim::Nanoseconds slice, const std::function<bool()>& sliceDone) {
    platform::sim_target::RunBare(machine, [&] {
        hw::EnableInterrupts();
        const sim::Nanoseconds start = machine.Now();
        const sim::Nanoseconds end = start + static_cast<sim::Nanoseconds>(seconds * sim::kSecond);
        std::optional<sim::Nanoseconds> fadeTime;
        if (fadeAt) fadeTime = start + static_cast<sim::Nanoseconds>(*fadeAt * sim::kSecond);
        platform::StartMusic(hw::FarAddress(module));
        bool more = true;
        while (more && machine.Now() < end) {
            if (fadeTime && machine.Now() >= *fadeTime) {
                platform::FadeMusic();
                fadeTime.reset();
            }
            // Up to the end or the fade's start (just past it), at most a slice.
            const sim::Nanoseconds left = std::min(end, fadeTime.value_or(end)) - machine.Now();
            hw::WaitMicroseconds(static_cast<std::uint32_t>(
                std::min<sim::Nanoseconds>(left / sim::kMicrosecond + 1, slice / sim::kMicrosecond)));
            more = sliceDone();
        }
        platform::StopMusic();
    });
}

}  // namespace

std::uint64_t RenderSamples(std::span<const std::uint8_t> module, double seconds, sim::Opl2::Core core,
                            const SampleSink& sink, std::optional<double> fadeAt, double sliceSeconds) {
    sim::Machine machine(QuietMachine(true, core));
    machine.Opl().KeepLog(false);
    const auto wanted = static_cast<std::uint64_t>(std::llround(seconds * sim::Opl2::kSampleRate));
    const auto slice = std::max<sim::Nanoseconds>(sim::kMicrosecond, static_cast<sim::Nanoseconds>(
                                                                         sliceSeconds * sim::kSecond));
    std::uint64_t handed = 0;
    PlayFor(machine, module, seconds, fadeAt, slice, [&] {
        machine.Opl().RunUntil(machine.Now());
        const std::vector<std::int16_t> made = machine.Opl().TakeSamples();
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(made.size(), wanted - handed));
        handed += take;
        return sink(std::span(made).first(take)) && handed < wanted;
    });
    return handed;
}

ChipWrites CaptureWrites(std::span<const std::uint8_t> module, double seconds, std::optional<double> fadeAt) {
    sim::Machine machine(QuietMachine(false));
    machine.Opl().KeepLog(false);
    ChipWrites captured;
    captured.length = static_cast<sim::Nanoseconds>(seconds * sim::kSecond);
    machine.Opl().OnWrite([&](const sim::Opl2::Write& w) {
        if (w.time < captured.length) captured.writes.push_back(w);
    });
    assert(machine.Now() == 0);
    PlayFor(machine, module, seconds, fadeAt, kCaptureSlice, [] { return true; });
    return captured;
}

void TraceTicks(std::span<const std::uint8_t> module, int ticks, const TickSink& sink) {
    sim::Machine machine(QuietMachine(false));
    machine.Opl().KeepLog(false);
    std::vector<sim::Opl2::Write> writes;
    machine.Opl().OnWrite([&](const sim::Opl2::Write& w) { writes.push_back(w); });
    int tick = 0;
    auto hand = [&] {
        const bool more = sink(tick++, writes);
        writes.clear();
        return more;
    };
    platform::sim_target::RunBare(machine, [&] {
        hw::EnableInterrupts();
        platform::StartMusic(hw::FarAddress(module));
        const std::uint64_t base = machine.TicksDelivered();
        bool more = hand();
        for (int k = 1; more && k <= ticks; ++k) {
            while (machine.TicksDelivered() < base + static_cast<std::uint64_t>(k)) {
                hw::WaitMicroseconds(kSliceMicroseconds);
            }
            more = hand();
        }
        platform::StopMusic();
    });
}

std::vector<StepCost> MeasureSteps(std::span<const std::uint8_t> module, int ticks) {
    sim::Machine machine(QuietMachine(false));
    machine.Opl().KeepLog(false);
    int writes = 0;
    machine.Opl().OnWrite([&](const sim::Opl2::Write&) { ++writes; });
    std::vector<StepCost> costs;
    costs.reserve(static_cast<std::size_t>(ticks));
    platform::sim_target::RunBare(machine, [&] {
        platform::StartMusic(hw::FarAddress(module), /*polling=*/true);
        for (int k = 0; k < ticks; ++k) {
            const int before = writes;
            const auto t0 = std::chrono::steady_clock::now();
            platform::PollMusic();
            const auto t1 = std::chrono::steady_clock::now();
            costs.push_back({std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count(),
                             writes - before});
        }
        platform::StopMusic();
    });
    return costs;
}

}  // namespace hsctool
