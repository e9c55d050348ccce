/*
 * Takes the port accesses of the OPL2 and passes each data write on to the log, the register file,
 * the timers, the synthesis and the sink. WriteIndex selects the register that WriteData uses
 * until the next selection. Timed calls share one clock that never runs backwards. RunUntil asks
 * the renderer for samples and TakeSamples collects them; without a renderer, registers and timers
 * still work but no samples are made.
 */
#include "chip.h"

#include <algorithm>
#include <optional>

#include "core.h"
#include "feed.h"
#include "renderer.h"
#include "timers.h"

namespace sim {

using Regs = formats::Opl2Registers;

struct Opl2::Impl {
    Opl2RegisterFile regs{};
    std::uint8_t index = 0;
    Nanoseconds latest = 0;
    std::vector<Write> log;
    bool keepLog = true;
    std::function<void(const Write&)> sink;
    std::function<std::uint8_t(std::uint8_t, std::uint8_t)> filter;
    Opl2Timers timers;
    Opl2Feed feed;
    std::optional<Opl2Renderer> renderer;  // absent without synthesis
    Nanoseconds nextSample = 0;  // RunUntil before this time makes nothing new

    // Clamps to the latest time seen: after 500, a call at 300 counts as 500, which keeps log
    // times and sample indexes non-decreasing.
    Nanoseconds At(Nanoseconds now) { return latest = std::max(latest, now); }
};

Opl2::Opl2(Core core, bool synthesize) : impl_(std::make_unique<Impl>()) {
    if (synthesize) impl_->renderer.emplace(MakeOpl2Core(core));
}

Opl2::Opl2(std::unique_ptr<Opl2Core> core) : impl_(std::make_unique<Impl>()) {
    impl_->renderer.emplace(std::move(core));
}

Opl2::~Opl2() = default;

void Opl2::WriteIndex(Nanoseconds now, std::uint8_t index) {
    impl_->At(now);
    impl_->index = index;
}

// Out of line: rare beside the DAC's port accesses, and large.
[[gnu::noinline]] void Opl2::WriteData(Nanoseconds now, std::uint8_t value) {
    Impl& m = *impl_;
    const Nanoseconds t = m.At(now);
    const std::uint8_t reg = m.index;
    // Filtered before anything is stored, so that log, registers, timers, core and sink agree on
    // one value.
    if (m.filter) value = m.filter(reg, value);
    const Write write{t, reg, value};
    if (m.keepLog) m.log.push_back(write);
    // Stored before the timers and the feed run, since both are given the register file rather
    // than the value.
    m.regs[reg] = value;
    if (reg >= Regs::kTimer1Preset && reg <= Regs::kTimerControl) m.timers.Write(t, reg, m.regs);
    if (m.renderer) {
        for (const Opl2CoreWrite& w : m.feed.Translate(SampleAt(t), reg, m.regs)) {
            m.renderer->Queue(w);
        }
    }
    if (m.sink) m.sink(write);
}

std::uint8_t Opl2::ReadStatus(Nanoseconds now) { return impl_->timers.Status(impl_->At(now)); }

void Opl2::RunUntil(Nanoseconds now) {
    Impl& m = *impl_;
    const Nanoseconds t = m.At(now);
    if (!m.renderer || t < m.nextSample) return;  // the common case: one compare
    const std::uint64_t sample = SampleAt(t);
    m.renderer->RenderUntil(sample);
    // After a run at time 0 (sample 0) this is SampleStart(1) = 20115 ns; earlier calls return at
    // the compare above.
    m.nextSample = SampleStart(sample + 1);
}

std::vector<std::int16_t> Opl2::TakeSamples(Wait wait) {
    std::vector<std::int16_t> samples;
    if (impl_->renderer) impl_->renderer->Take(wait, samples);
    return samples;
}

std::uint64_t Opl2::SamplesMade() const {
    return impl_->renderer ? impl_->renderer->Target() : 0;
}

const std::vector<Opl2::Write>& Opl2::Log() const { return impl_->log; }

void Opl2::KeepLog(bool keep) {
    impl_->keepLog = keep;
    // Swapping with an empty vector releases the storage too, which clear() would keep.
    if (!keep) std::vector<Write>().swap(impl_->log);
}

void Opl2::OnWrite(std::function<void(const Write&)> sink) { impl_->sink = std::move(sink); }

void Opl2::FilterWrites(std::function<std::uint8_t(std::uint8_t reg, std::uint8_t value)> filter) {
    impl_->filter = std::move(filter);
}

std::uint8_t Opl2::Register(std::uint8_t reg) const { return impl_->regs[reg]; }

const Opl2RegisterFile& Opl2::RegisterFile() const { return impl_->regs; }

bool Opl2::Silent() const {
    const Opl2RegisterFile& regs = impl_->regs;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (formats::Extract(regs, Regs::ChKeyOn(ch))) return false;
    }
    // Drum bits count only in rhythm mode; left set outside it, they sound nothing.
    return !(formats::Extract(regs, Regs::RhythmMode()) && formats::Extract(regs, Regs::RhythmDrums()) != 0);
}

}  // namespace sim
