/*
 * Runs the music component on a simulated machine and hands out what the chip makes or receives.
 * Each public function builds its own machine, installs its chip callbacks, then starts and stops
 * the music inside RunBare. RenderSamples and CaptureWrites share Prepare and PlayFor, which
 * handle muting, the start position and the fade; TraceTicks and MeasureSteps drive the run
 * themselves. Callbacks must be installed before the run, or the writes of StartMusic would be
 * missed.
 */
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

// RenderSamples alone turns synthesis on; the other callers need just the register writes and
// leave the core at its default.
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

// The machine for `playing`: its muted channels kept silent on the chip.
void Prepare(sim::Machine& machine, const Playing& playing) {
    machine.Opl().KeepLog(false);
    if (playing.muted.none()) return;
    // The filter holds its own copy of the muted set, so it does not refer back to `playing`.
    machine.Opl().FilterWrites(
        [muted = playing.muted](std::uint8_t reg, std::uint8_t value) { return MutedWrite(reg, value, muted); });
}

// StartMusic at the machine's present time (and the start position), then
// the playing's length of virtual time in slices of at most `slice`,
// FadeMusic at its time; `sliceDone` runs after each slice and ends the
// playing when it returns false. Then StopMusic.
void PlayFor(sim::Machine& machine, std::span<const std::uint8_t> module, const Playing& playing,
             sim::Nanoseconds slice, const std::function<bool()>& sliceDone) {
    platform::sim_target::RunBare(machine, [&] {
        hw::EnableInterrupts();
        const sim::Nanoseconds start = machine.Now();
        // The end and the fade are counted from the machine's time at entry, not from zero.
        const sim::Nanoseconds end = start + playing.length;
        std::optional<sim::Nanoseconds> fadeTime;
        if (playing.fadeAt) fadeTime = start + static_cast<sim::Nanoseconds>(*playing.fadeAt * sim::kSecond);
        platform::StartMusic(hw::FarAddress(module));
        if (playing.start) platform::SetMusicPosition(static_cast<std::uint8_t>(*playing.start));
        bool more = true;
        while (more && machine.Now() < end) {
            if (fadeTime && machine.Now() >= *fadeTime) {
                platform::FadeMusic();
                // Cleared so that the fade starts once, and so that the waits below are then
                // measured to the end instead.
                fadeTime.reset();
            }
            // Up to the end or the fade's start (just past it), at most a slice.
            const sim::Nanoseconds left = std::min(end, fadeTime.value_or(end)) - machine.Now();
            // The added microsecond makes up for the division rounding down: 2500 ns left gives a
            // wait of 3 us, just past the target. Without it, less than 1 us left would give a
            // wait of 0 and the loop could stop advancing.
            hw::WaitMicroseconds(static_cast<std::uint32_t>(
                std::min<sim::Nanoseconds>(left / sim::kMicrosecond + 1, slice / sim::kMicrosecond)));
            more = sliceDone();
        }
        // Reached both when the time is up and when sliceDone ends the playing early.
        platform::StopMusic();
    });
}

}  // namespace

std::uint64_t RenderSamples(std::span<const std::uint8_t> module, const Playing& playing, sim::Opl2::Core core,
                            const SampleSink& sink, double sliceSeconds, double aheadSeconds) {
    sim::Machine machine(QuietMachine(true, core));
    Prepare(machine, playing);
    assert(machine.Now() == 0);
    const auto wanted = static_cast<std::uint64_t>(
        std::llround(static_cast<double>(playing.length) / sim::kSecond * sim::Opl2::kSampleRate));
    const auto ahead = static_cast<std::uint64_t>(std::llround(aheadSeconds * sim::Opl2::kSampleRate));
    // At least a microsecond, since PlayFor divides the slice into whole microseconds and a
    // shorter one would become a wait of 0.
    const auto slice = std::max<sim::Nanoseconds>(sim::kMicrosecond, static_cast<sim::Nanoseconds>(
                                                                         sliceSeconds * sim::kSecond));
    std::uint64_t handed = 0;
    bool more = true;
    const auto hand = [&](sim::Opl2::Wait wait) {
        const std::vector<std::int16_t> made = machine.Opl().TakeSamples(wait);
        // The last slice runs slightly past the end, so the surplus is cut: with 1000 wanted, 990
        // handed and 30 made, 10 are passed on. This also keeps handed from exceeding wanted, so
        // the subtraction cannot wrap.
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(made.size(), wanted - handed));
        handed += take;
        // The sink stands first so that it is called for this batch whatever `more` holds, while
        // an earlier refusal still stands.
        more = sink(std::span(made).first(take)) && more;
    };
    PlayFor(machine, module, playing, slice, [&] {
        machine.Opl().RunUntil(machine.Now());
        // The samples the synthesis has been asked for (the machine started at 0).
        const std::uint64_t asked = std::min(sim::Opl2::SampleAt(machine.Now()), wanted);
        // With no samples allowed to lag behind, every slice waits for all of its own; otherwise
        // just the final one does, so that nothing is left behind.
        const bool all = asked == wanted || ahead == 0;
        // In the other case it takes what is ready, then waits only while too much is outstanding.
        // With ahead 4000, asked 10000 and handed 5000, it goes on until handed reaches 6000 or
        // the sink refuses.
        hand(all ? sim::Opl2::Wait::All : sim::Opl2::Wait::None);
        while (more && !all && asked - handed > ahead) hand(sim::Opl2::Wait::Some);
        return more && handed < wanted;
    });
    return handed;
}

ChipWrites CaptureWrites(std::span<const std::uint8_t> module, const Playing& playing) {
    sim::Machine machine(QuietMachine(false));
    Prepare(machine, playing);
    ChipWrites captured;
    // Set before the run, because the callback below compares each write's time with it.
    captured.length = playing.length;
    machine.Opl().OnWrite([&](const sim::Opl2::Write& w) {
        if (w.time < captured.length) captured.writes.push_back(w);
    });
    assert(machine.Now() == 0);
    // The callback never ends the playing, so the whole length is run.
    PlayFor(machine, module, playing, kCaptureSlice, [] { return true; });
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
        // The buffer is reused for the next tick, so the span given to the sink holds good only
        // during that call.
        writes.clear();
        return more;
    };
    platform::sim_target::RunBare(machine, [&] {
        hw::EnableInterrupts();
        platform::StartMusic(hw::FarAddress(module));
        // Ticks are counted from here, after StartMusic, whose writes go out as tick 0. With ticks
        // at 3 and a willing sink, the sink is called for 0, 1, 2 and 3.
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
    // Room is made beforehand so that the vector does not grow between measurements. `ticks` must
    // not be negative: as a size it would be enormous and reserve would throw.
    costs.reserve(static_cast<std::size_t>(ticks));
    platform::sim_target::RunBare(machine, [&] {
        // Started for polling, and interrupts are not enabled here as they are in the other runs:
        // the loop makes the steps itself.
        platform::StartMusic(hw::FarAddress(module), /*polling=*/true);
        for (int k = 0; k < ticks; ++k) {
            // The counter runs on through the whole run, StartMusic's writes included, so a step's
            // share is the difference: 12 before and 15 after make 3.
            const int before = writes;
            const auto t0 = std::chrono::steady_clock::now();
            platform::PollMusic();
            const auto t1 = std::chrono::steady_clock::now();
            // Stored after the second clock reading, so the time of storing is not part of the
            // cost.
            costs.push_back({std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count(),
                             writes - before});
        }
        platform::StopMusic();
    });
    return costs;
}

}  // namespace hsctool
