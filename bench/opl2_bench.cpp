// OPL2 speed: samples a wall second of each core on its own, and the whole
// device driven as the machine drives it (nine voices for 60 virtual
// seconds, a player's writes at every timer tick, RunUntil as time passes,
// the samples ready taken once a frame without waiting, the rest at the
// end). Reports ratios of virtual to wall time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/opl2_registers.h"
#include "sim/opl2/opl2.h"

namespace {

using sim::Nanoseconds;
using sim::Opl2;
using Regs = formats::Opl2Registers;
using Clock = std::chrono::steady_clock;

constexpr Nanoseconds kRun = 60 * sim::kSecond;
constexpr Nanoseconds kTick = sim::kSecond * 65536 / 1193182;  // 54.9 ms
constexpr Nanoseconds kFrame = sim::kSecond * 449 * 900 / 28322000;  // 14.3 ms

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename WriteFn>
void NineVoices(WriteFn write) {
    for (int ch = 0; ch < Opl2::kChannels; ++ch) {
        const int mod = Regs::ModulatorOffset(ch);
        const int car = Regs::CarrierOffset(ch);
        const int regs[][2] = {{Regs::Op(Regs::kCharacteristic, mod), 0x21}, {Regs::Op(Regs::kCharacteristic, car), 0x21},
                               {Regs::Op(Regs::kLevel, mod), 0x18},          {Regs::Op(Regs::kLevel, car), 0x00},
                               {Regs::Op(Regs::kAttackDecay, mod), 0xF2},    {Regs::Op(Regs::kAttackDecay, car), 0xF2},
                               {Regs::Op(Regs::kSustainRelease, mod), 0x35}, {Regs::Op(Regs::kSustainRelease, car), 0x35},
                               {Regs::Ch(Regs::kFeedbackConnection, ch), 0x0A}};
        for (const auto& rv : regs) write(rv[0], rv[1]);
    }
}

// A note on every channel, changing at each tick.
template <typename WriteFn>
void Tick(int tick, WriteFn write) {
    for (int ch = 0; ch < Opl2::kChannels; ++ch) {
        const int fnum = 0x157 + 40 * ((tick + ch) % 8);
        const int keyOff = Regs::ChBlock(ch).Bits(4) | Regs::ChFrequencyHigh(ch).Bits(fnum >> 8);
        write(Regs::Ch(Regs::kKeyBlock, ch), keyOff);  // key off, then on with the new note
        write(Regs::Ch(Regs::kFrequencyLow, ch), fnum & 0xFF);
        write(Regs::Ch(Regs::kKeyBlock, ch), keyOff | Regs::ChKeyOn(ch).Bits(1));
    }
}

double CoreAlone(sim::Opl2::Core which) {
    auto core = sim::MakeOpl2Core(which);
    const auto write = [&](int r, int v) { core->Write(std::uint8_t(r), std::uint8_t(v)); };
    NineVoices(write);
    std::vector<std::int16_t> buf(Opl2::kSampleRate / 100);
    const std::uint64_t total = Opl2::SampleAt(kRun);
    const auto start = Clock::now();
    std::uint64_t made = 0;
    for (int tick = 0; made < total; ++tick) {
        Tick(tick, write);
        for (std::uint64_t end = std::min(total, Opl2::SampleAt((tick + 1) * kTick)); made < end;) {
            const auto n = std::min<std::uint64_t>(buf.size(), end - made);
            core->Render(std::span(buf).first(n));
            made += n;
        }
    }
    return Seconds(Clock::now() - start);
}

// Busy work on the caller's thread, as the rest of the machine would do.
void Spin(Clock::duration d) {
    for (const auto end = Clock::now() + d; Clock::now() < end;) {
    }
}

// The device as the machine uses it; `step` is how often RunUntil is called.
// With `machineSpeed` the caller also spends, spread over each frame as the
// beam draws it, the wall time that a machine running at that many times
// real time without sound would.
struct Timing {
    double wall = 0;  // seconds
    double busy = 0;  // seconds the caller did not wait for samples
    friend bool operator<(const Timing& a, const Timing& b) { return a.wall < b.wall; }
};

Timing Device(sim::Opl2::Core which, Nanoseconds step, double machineSpeed) {
    constexpr Nanoseconds kSlice = 100 * sim::kMicrosecond;
    const auto sliceWork = std::chrono::nanoseconds(machineSpeed > 0 ? Nanoseconds(double(kSlice) / machineSpeed) : 0);
    Opl2 opl(which, true);
    Nanoseconds now = 0;
    const auto write = [&](int r, int v) {
        opl.WriteIndex(now, std::uint8_t(r));
        now += 1000;
        opl.WriteData(now, std::uint8_t(v));
        now += 1000;
    };
    const auto start = Clock::now();
    Clock::duration waiting{};
    std::uint64_t taken = 0;
    NineVoices(write);
    Nanoseconds nextTick = now, nextFrame = kFrame, nextSlice = kSlice;
    for (int tick = 0; now < kRun; now += step) {
        opl.RunUntil(now);
        if (now >= nextTick) {
            Tick(tick++, write);
            nextTick += kTick;
        }
        if (now >= nextSlice) {
            Spin(sliceWork);
            nextSlice += kSlice;
        }
        if (now >= nextFrame) {
            const auto before = Clock::now();
            taken += opl.TakeSamples(Opl2::Wait::None).size();
            waiting += Clock::now() - before;
            nextFrame += kFrame;
        }
    }
    opl.RunUntil(kRun);
    const auto before = Clock::now();
    taken += opl.TakeSamples().size();
    waiting += Clock::now() - before;
    const double wall = Seconds(Clock::now() - start);
    if (taken != Opl2::SampleAt(kRun)) std::printf("wrong sample count %llu\n", static_cast<unsigned long long>(taken));
    return {wall, wall - Seconds(waiting)};
}

}  // namespace

// The host's speed varies from run to run; the best of a few runs is the
// figure least disturbed by it.
template <typename Run>
auto Best(Run run) {
    auto best = run();
    for (int i = 1; i < 3; ++i) {
        const auto t = run();
        if (t < best) best = t;
    }
    return best;
}

constexpr double kVirtual = double(kRun) / double(sim::kSecond);

void ReportCore(const char* name, Opl2::Core which) {
    const double wall = Best([&] { return CoreAlone(which); });
    std::printf("%-6s core alone: %5.2f M samples/s, %6.1fx real time\n", name,
                double(Opl2::SampleAt(kRun)) / wall / 1e6, kVirtual / wall);
}

void ReportDevice(const char* name, Opl2::Core which, Nanoseconds step, double machineSpeed) {
    const Timing t = Best([&] { return Device(which, step, machineSpeed); });
    std::printf("%-6s device, RunUntil every %5.1f us, rest of machine %4.0fx: %6.1fx real time, caller busy %7.1fx\n",
                name, double(step) / 1000, machineSpeed, kVirtual / t.wall, kVirtual / t.busy);
}

int main() {
    ReportCore("Nuked", Opl2::Core::Nuked);
    ReportCore("Fast", Opl2::Core::Fast);
    for (Nanoseconds step : {1000, 100000}) {
        ReportDevice("Nuked", Opl2::Core::Nuked, step, 0);
        ReportDevice("Fast", Opl2::Core::Fast, step, 0);
    }
    // The rest of the machine at 40x (100x) leaves room for the targets of
    // 30x (80x) only if synthesis runs alongside it.
    ReportDevice("Nuked", Opl2::Core::Nuked, 10000, 40);
    ReportDevice("Fast", Opl2::Core::Fast, 10000, 100);
}
