#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "sim/opl2/opl2.h"

namespace sim {
namespace {

constexpr Nanoseconds kUs = kMicrosecond;
constexpr Nanoseconds kMs = kMillisecond;

// One register write the way a program does it: index, then data.
void Out(Opl2& opl, Nanoseconds t, std::uint8_t reg, std::uint8_t value) {
    opl.WriteIndex(t, reg);
    opl.WriteData(t, value);
}

// A plain sine on channel 0: silent modulator, carrier at full level,
// instant attack, sustained. Keyed on only if asked.
void SetUpSineVoice(Opl2& opl, Nanoseconds t) {
    for (auto [reg, value] : std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>{
             {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
             {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 0x41}, {0xB0, 0x11}}) {
        Out(opl, t, reg, value);
    }
}
void KeyOn(Opl2& opl, Nanoseconds t) { Out(opl, t, 0xB0, 0x31); }
void KeyOff(Opl2& opl, Nanoseconds t) { Out(opl, t, 0xB0, 0x11); }

double Rms(std::span<const std::int16_t> s) {
    double sum = 0;
    for (std::int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Nothing audible: a fully attenuated operator puts out 0 or -1, as the chip
// does (the accurate core shows it).
bool Quiet(std::span<const std::int16_t> s) {
    return std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v >= -1 && v <= 1; });
}

std::uint64_t Hash(std::span<const std::int16_t> s) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int16_t v : s) h = (h ^ static_cast<std::uint16_t>(v)) * 1099511628211ull;
    return h;
}

std::vector<std::int16_t> Render(Opl2& opl, Nanoseconds until) {
    opl.RunUntil(until);
    return opl.TakeSamples();
}

// A core that records each write with the number of samples made before it.
class RecordingCore final : public Opl2Core {
public:
    explicit RecordingCore(std::shared_ptr<std::vector<Opl2CoreWrite>> log) : log_(std::move(log)) {}
    void Write(std::uint8_t reg, std::uint8_t value) override { log_->push_back({made_, reg, value}); }
    void Render(std::span<std::int16_t> out) override {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        made_ += out.size();
    }

private:
    std::shared_ptr<std::vector<Opl2CoreWrite>> log_;
    std::uint64_t made_ = 0;
};

struct Recorded {
    std::shared_ptr<std::vector<Opl2CoreWrite>> writes = std::make_shared<std::vector<Opl2CoreWrite>>();
    Opl2 opl{std::make_unique<RecordingCore>(writes)};
    // What reached the core, once everything handed over is done.
    const std::vector<Opl2CoreWrite>& Sent() {
        opl.TakeSamples();
        return *writes;
    }
};

// ---- Synthesis, both cores ----------------------------------------------

class Opl2CoreTest : public ::testing::TestWithParam<Opl2::Core> {};

INSTANTIATE_TEST_SUITE_P(Cores, Opl2CoreTest, ::testing::Values(Opl2::Core::Nuked, Opl2::Core::Fast),
                         [](const auto& info) {
                             return info.param == Opl2::Core::Nuked ? "Nuked" : "Fast";
                         });

TEST_P(Opl2CoreTest, KeyedOnVoiceSoundsAndIsSilentOtherwise) {
    Opl2 opl(GetParam(), true);
    SetUpSineVoice(opl, 0);
    const auto unkeyed = Render(opl, 20 * kMs);
    EXPECT_TRUE(Quiet(unkeyed));
    EXPECT_TRUE(opl.Silent());

    KeyOn(opl, 20 * kMs);
    EXPECT_FALSE(opl.Silent());
    const auto keyed = Render(opl, 120 * kMs);
    EXPECT_GT(Rms(keyed), 2000.0);  // a full-level sine spans about +-4096
    EXPECT_LT(Rms(keyed), 4096.0);

    KeyOff(opl, 120 * kMs);
    EXPECT_TRUE(opl.Silent());
    const auto released = Render(opl, 220 * kMs);
    const std::size_t tail = released.size() / 2;  // the fastest release is long over
    EXPECT_TRUE(Quiet(std::span(released).subspan(tail)));
}

TEST_P(Opl2CoreTest, KeyOnSoundsFromTheSampleOfItsTime) {
    // 7.5 ms falls inside sample 372 (372.87): nothing before it, sound soon
    // after (the accurate core's envelope starts some 13 samples late).
    Opl2 opl(GetParam(), true);
    SetUpSineVoice(opl, 0);
    const Nanoseconds at = 7500 * kUs;
    KeyOn(opl, at);
    const auto s = Render(opl, 20 * kMs);
    const std::uint64_t onset = Opl2::SampleAt(at);
    ASSERT_EQ(onset, 372u);
    EXPECT_TRUE(Quiet(std::span(s).first(onset)));
    EXPECT_FALSE(Quiet(std::span(s).subspan(onset, 32)));
}

TEST_P(Opl2CoreTest, WaveformSelectTakesEffectOnlyWithWse) {
    // A half sine on the carrier has no negative half; with WSE clear the
    // carrier plays a full sine whatever E3h says.
    const auto render = [&](bool wse, bool wseAfterWaveform) {
        Opl2 opl(GetParam(), true);
        if (wse && !wseAfterWaveform) Out(opl, 0, 0x01, 0x20);
        SetUpSineVoice(opl, 0);
        Out(opl, 0, 0xE3, 0x01);
        if (wse && wseAfterWaveform) Out(opl, 0, 0x01, 0x20);
        KeyOn(opl, 0);
        return Render(opl, 50 * kMs);
    };
    const auto lowest = [](const std::vector<std::int16_t>& s) { return *std::min_element(s.begin(), s.end()); };
    EXPECT_LT(lowest(render(false, false)), -2000);
    EXPECT_GE(lowest(render(true, false)), -1);
    EXPECT_GE(lowest(render(true, true)), -1);  // a waveform written before WSE is kept
}

TEST_P(Opl2CoreTest, SameWritesGiveTheSameSamplesHoweverTheyAreRun) {
    // A busy program (many short notes on all channels) run with RunUntil at
    // every write, and once only at the end: identical output both ways and
    // on a second run.
    const auto run = [&](bool stepwise) {
        Opl2 opl(GetParam(), true);
        for (int ch = 0; ch < Opl2::kChannels; ++ch) {
            const int op = ch / 3 * 8 + ch % 3;
            for (auto [reg, value] : std::initializer_list<std::pair<int, int>>{
                     {0x20 + op, 0x21}, {0x23 + op, 0x22}, {0x40 + op, 0x10}, {0x43 + op, 0x00},
                     {0x60 + op, 0xF4}, {0x63 + op, 0xF4}, {0x80 + op, 0x46}, {0x83 + op, 0x46},
                     {0xC0 + ch, 0x06}}) {
                Out(opl, 0, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
            }
        }
        Nanoseconds t = 0;
        for (int i = 0; i < 3000; ++i) {
            t += 137 * kUs;
            const int ch = i % Opl2::kChannels;
            Out(opl, t, static_cast<std::uint8_t>(0xA0 + ch), static_cast<std::uint8_t>(i * 37));
            Out(opl, t, static_cast<std::uint8_t>(0xB0 + ch), static_cast<std::uint8_t>(0x08 | (i & 0x20) | (i % 3)));
            if (stepwise) opl.RunUntil(t);
        }
        return Render(opl, t + 10 * kMs);
    };
    const auto once = run(false);
    ASSERT_EQ(once.size(), Opl2::SampleAt(3000 * 137 * kUs + 10 * kMs));
    EXPECT_GT(Rms(once), 100.0);
    EXPECT_EQ(Hash(once), Hash(run(false)));
    EXPECT_EQ(Hash(once), Hash(run(true)));
}

// ---- What reaches the core ------------------------------------------------

TEST(Opl2Feed, WritesReachTheCoreBeforeTheSampleOfTheirTime) {
    Recorded r;
    // Around the boundary of sample 1 (20114.2 ns), and whole seconds.
    const std::vector<std::pair<Nanoseconds, std::uint64_t>> cases = {
        {0, 0}, {20114, 0}, {20115, 1}, {kSecond - 1, 49715}, {kSecond, 49716}, {2 * kSecond + 500 * kMs, 124290}};
    for (auto [t, sample] : cases) Out(r.opl, t, 0xA0, static_cast<std::uint8_t>(sample));
    const auto& sent = r.Sent();
    ASSERT_EQ(sent.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(sent[i].sample, cases[i].second) << "write at " << cases[i].first << " ns";
    }
}

TEST(Opl2Feed, SampleIndexAndStartOfSampleHoldForLongRuns) {
    // floor(t * 49716 / 1e9) without overflow for days of virtual time.
    static_assert(Opl2::SampleAt(kSecond) == 49716);
    static_assert(Opl2::SampleAt(1000000 * kSecond + 1) == 49716000000ull);
    static_assert(Opl2::SampleAt(1000000 * kSecond - 1) == 49716000000ull - 1);
    for (std::uint64_t k : {1ull, 2ull, 49715ull, 49716ull, 49717ull, 123456789ull, 49716000000001ull}) {
        EXPECT_EQ(Opl2::SampleAt(Opl2::SampleStart(k)), k);
        EXPECT_EQ(Opl2::SampleAt(Opl2::SampleStart(k) - 1), k - 1);
    }
}

TEST(Opl2Feed, TimersStayOutAndChannelsSoundOnBothSides) {
    Recorded r;
    Out(r.opl, 0, 0x02, 0xFF);
    Out(r.opl, 0, 0x03, 0x80);
    Out(r.opl, 0, 0x04, 0x21);
    Out(r.opl, 0, 0xC0, 0x07);
    Out(r.opl, 0, 0xC8, 0x30);
    Out(r.opl, 0, 0xBD, 0x3F);
    const std::vector<Opl2CoreWrite> expected = {{0, 0xC0, 0x37}, {0, 0xC8, 0x30}, {0, 0xBD, 0x3F}};
    EXPECT_EQ(r.Sent(), expected);
    EXPECT_EQ(r.opl.Register(0xC0), 0x07);  // the program sees what it wrote
}

TEST(Opl2Feed, WaveformsReachTheCoreOnlyWhileWseIsSet) {
    Recorded r;
    Out(r.opl, 0, 0xE3, 0x02);  // WSE clear: sine
    Out(r.opl, 0, 0xF5, 0xFF);  // WSE clear: sine
    Out(r.opl, 0, 0x01, 0x20);  // WSE set: every operator's own waveform
    Out(r.opl, 0, 0x01, 0x20);  // unchanged: nothing sent
    Out(r.opl, 0, 0xE0, 0x01);  // WSE set: its own waveform, 2 bits
    Out(r.opl, 0, 0x01, 0x00);  // WSE clear: all back to sine
    const auto& sent = r.Sent();

    ASSERT_EQ(sent.size(), 2u + 18 + 1 + 18);
    EXPECT_EQ(sent[0], (Opl2CoreWrite{0, 0xE3, 0}));
    EXPECT_EQ(sent[1], (Opl2CoreWrite{0, 0xF5, 0}));
    const auto resent = [&](std::size_t first, std::uint8_t reg) {
        for (std::size_t i = first; i < first + 18; ++i) {
            if (sent[i].reg == reg) return static_cast<int>(sent[i].value);
        }
        return -1;
    };
    EXPECT_EQ(resent(2, 0xE3), 2);
    EXPECT_EQ(resent(2, 0xF5), 3);
    EXPECT_EQ(resent(2, 0xE0), 0);
    EXPECT_EQ(resent(2, 0xE6), -1);  // not an operator
    EXPECT_EQ(sent[20], (Opl2CoreWrite{0, 0xE0, 1}));
    for (std::size_t i = 21; i < sent.size(); ++i) EXPECT_EQ(sent[i].value, 0) << std::hex << int(sent[i].reg);
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const Opl2CoreWrite& w) { return w.reg == 0x01; }));
}

// ---- Samples: counting and handing out -----------------------------------

TEST(Opl2Samples, TakeHandsOutWhatWasMadeSinceTheLastTake) {
    Opl2 opl(Opl2::Core::Fast, true);
    opl.RunUntil(kSecond);
    EXPECT_EQ(opl.SamplesMade(), 49716u);
    EXPECT_EQ(opl.TakeSamples().size(), 49716u);
    opl.RunUntil(1500 * kMs);
    opl.RunUntil(1400 * kMs);  // going back makes nothing
    EXPECT_EQ(opl.TakeSamples().size(), 24858u);
    EXPECT_TRUE(opl.TakeSamples().empty());
    Out(opl, 2 * kSecond, 0xA0, 0);  // a write makes the samples before it
    EXPECT_EQ(opl.SamplesMade(), 2 * 49716u);
}

// A core that, once closed, holds the renderer's worker thread at its next
// Render until the test opens it again, so that everything asked for
// meanwhile waits behind it; it records the length of each Render call
// (where the rendering was cut) and marks each sample with the number of
// its call. Until the worker thread runs, the owner renders on its own
// thread, which is never held.
class HeldCore final : public Opl2Core {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = true;
        bool workerRendered = false;
        std::thread::id owner = std::this_thread::get_id();
        std::vector<std::size_t> renders;  // read once the renderer is idle
        void Close() {
            std::lock_guard lock(mutex);
            open = false;
        }
        void Open() {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
        bool WorkerRendered() {
            std::lock_guard lock(mutex);
            return workerRendered;
        }
    };
    explicit HeldCore(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void Write(std::uint8_t, std::uint8_t) override {}
    void Render(std::span<std::int16_t> out) override {
        if (std::this_thread::get_id() != shared_->owner) {
            std::unique_lock lock(shared_->mutex);
            shared_->workerRendered = true;
            shared_->opened.wait(lock, [this] { return shared_->open; });
        }
        shared_->renders.push_back(out.size());
        std::fill(out.begin(), out.end(), static_cast<std::int16_t>(shared_->renders.size()));
    }

private:
    std::shared_ptr<Shared> shared_;
};

TEST(Opl2Samples, RenderingIsCutAtEveryWriteAndRunUntilHoweverLateTheWorkerIs) {
    // The fast core's output depends on where its rendering is cut, so the
    // cuts must not depend on when the worker gets to the work, nor on
    // which thread renders: the owner renders until the worker runs, then
    // the worker is held while many batches pile up behind it.
    auto shared = std::make_shared<HeldCore::Shared>();
    Opl2 opl(std::make_unique<HeldCore>(shared));
    struct Opener {
        HeldCore::Shared& shared;
        ~Opener() { shared.Open(); }  // before the renderer's thread is joined
    } opener{*shared};

    std::vector<std::uint64_t> cuts;
    std::vector<std::int16_t> samples;
    const auto runUntil = [&](Nanoseconds t) {
        opl.RunUntil(t);
        cuts.push_back(Opl2::SampleAt(t));
    };
    const auto write = [&](Nanoseconds t) {
        Out(opl, t, 0xA0, 0x41);
        cuts.push_back(Opl2::SampleAt(t));
    };
    // Short spans, each taken whole, until the worker thread has rendered one.
    Nanoseconds start = 0;
    while (!shared->WorkerRendered()) {
        start += kMs / 10;
        runUntil(start);
        const auto taken = opl.TakeSamples(Opl2::Wait::All);
        samples.insert(samples.end(), taken.begin(), taken.end());
    }
    ASSERT_EQ(samples.size(), Opl2::SampleAt(start));

    shared->Close();
    runUntil(start + 10 * kMs);
    write(start + 12 * kMs);
    for (int frame = 1; frame <= 40; ++frame) {
        runUntil(start + frame * 100 * kMs);
        if (frame % 7 == 0) write(start + frame * 100 * kMs + 3 * kMs);
    }
    // Nothing is ready while the worker is held, and taking what is ready does not wait.
    EXPECT_TRUE(opl.TakeSamples(Opl2::Wait::None).empty());

    shared->Open();
    const auto some = opl.TakeSamples(Opl2::Wait::Some);
    EXPECT_FALSE(some.empty());
    samples.insert(samples.end(), some.begin(), some.end());
    const auto rest = opl.TakeSamples(Opl2::Wait::All);
    samples.insert(samples.end(), rest.begin(), rest.end());
    ASSERT_EQ(samples.size(), Opl2::SampleAt(start + 4000 * kMs));
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        if (cuts[i] > (i == 0 ? 0 : cuts[i - 1])) expected.push_back(cuts[i] - (i == 0 ? 0 : cuts[i - 1]));
    }
    EXPECT_EQ(shared->renders, expected);
    EXPECT_EQ(samples.back(), static_cast<std::int16_t>(expected.size()));
}

TEST(Opl2Samples, WithoutSynthesisRegistersAndLogAreKeptButNoSamples) {
    Opl2 opl(Opl2::Core::Nuked, false);
    SetUpSineVoice(opl, 0);
    KeyOn(opl, 5 * kMs);
    opl.RunUntil(kSecond);
    EXPECT_EQ(opl.SamplesMade(), 0u);
    EXPECT_TRUE(opl.TakeSamples().empty());
    EXPECT_EQ(opl.Register(0xB0), 0x31);
    EXPECT_EQ(opl.Log().size(), 11u);
    EXPECT_EQ(opl.Log().back(), (Opl2::Write{5 * kMs, 0xB0, 0x31}));
}

// ---- Registers, log, Silent ----------------------------------------------

TEST(Opl2Registers, LogKeepsEveryDataWriteWithItsTime) {
    Opl2 opl(Opl2::Core::Fast, false);
    opl.WriteIndex(1 * kUs, 0x04);
    opl.WriteIndex(2 * kUs, 0x20);  // selecting alone writes nothing
    opl.WriteData(3 * kUs, 0x01);
    opl.WriteData(4 * kUs, 0x02);  // the index stays selected
    Out(opl, 10 * kUs, 0x04, 0x80);
    const std::vector<Opl2::Write> expected = {{3 * kUs, 0x20, 0x01}, {4 * kUs, 0x20, 0x02}, {10 * kUs, 0x04, 0x80}};
    EXPECT_EQ(opl.Log(), expected);
    EXPECT_EQ(opl.Register(0x20), 0x02);
    EXPECT_EQ(opl.Register(0x04), 0x80);
    EXPECT_EQ(formats::Extract(opl.RegisterFile(), formats::Opl2Registers::OpMultiple(0)), 2);
}

TEST(Opl2Registers, SilentUnlessAChannelIsKeyedOrADrumSet) {
    struct Case {
        std::uint8_t reg, value;
        bool silent;
    };
    for (const Case c : {Case{0xB0, 0x1F, true}, Case{0xB0, 0x20, false}, Case{0xB8, 0x20, false},
                         Case{0xBD, 0x20, true}, Case{0xBD, 0x1F, true}, Case{0xBD, 0x21, false},
                         Case{0xBD, 0x30, false}, Case{0xA0, 0xFF, true}}) {
        Opl2 opl(Opl2::Core::Fast, false);
        Out(opl, 0, c.reg, c.value);
        EXPECT_EQ(opl.Silent(), c.silent) << std::hex << int(c.reg) << "=" << int(c.value);
    }
}

// ---- Timers and status -----------------------------------------------------

struct Opl2Timers : ::testing::Test {
    Opl2 opl{Opl2::Core::Fast, false};
    std::uint8_t Status(Nanoseconds t) { return opl.ReadStatus(t); }
};

TEST_F(Opl2Timers, AdlibDetectionSequence) {
    Nanoseconds t = 0;
    const auto out = [&](std::uint8_t reg, std::uint8_t value) {
        opl.WriteIndex(t += kUs, reg);
        opl.WriteData(t += kUs, value);
    };
    out(0x04, 0x60);
    out(0x04, 0x80);
    const std::uint8_t before = Status(t += kUs);
    out(0x02, 0xFF);
    out(0x04, 0x21);
    t += 80 * kUs;
    const std::uint8_t after = Status(t);
    EXPECT_EQ(before, 0x06);
    EXPECT_EQ(before & 0xE0, 0x00);
    EXPECT_EQ(after & 0xE0, 0xC0);
    EXPECT_EQ(after, 0xC6);
}

TEST_F(Opl2Timers, FlagsSetExactlyAtTheOverflow) {
    Out(opl, 0, 0x02, 0xFF - 9);  // 10 counts: 800 us
    Out(opl, 0, 0x03, 0x00);      // 256 counts: 81.92 ms
    Out(opl, 1000, 0x04, 0x03);
    EXPECT_EQ(Status(1000 + 800 * kUs - 1), 0x06);
    EXPECT_EQ(Status(1000 + 800 * kUs), 0xC6);
    EXPECT_EQ(Status(1000 + 81920 * kUs - 1), 0xC6);
    EXPECT_EQ(Status(1000 + 81920 * kUs), 0xE6);
}

TEST_F(Opl2Timers, ResetClearsTheFlagsAndTheTimerRunsOn) {
    Out(opl, 0, 0x02, 0xFF - 9);
    Out(opl, 0, 0x04, 0x01);
    EXPECT_EQ(Status(850 * kUs), 0xC6);
    Out(opl, 850 * kUs, 0x04, 0x80);
    EXPECT_EQ(Status(850 * kUs), 0x06);
    EXPECT_EQ(Status(1600 * kUs - 1), 0x06);
    EXPECT_EQ(Status(1600 * kUs), 0xC6);  // second overflow, same phase
    // Many periods later the phase still holds: reset just before an overflow.
    Out(opl, 800 * kUs * 1000 - 1, 0x04, 0x80);
    EXPECT_EQ(Status(800 * kUs * 1000 - 1), 0x06);
    EXPECT_EQ(Status(800 * kUs * 1000), 0xC6);
}

TEST_F(Opl2Timers, PresetChangeTakesEffectAtTheNextReload) {
    Out(opl, 0, 0x02, 0xFF - 9);  // 800 us
    Out(opl, 0, 0x04, 0x01);
    Out(opl, 100 * kUs, 0x02, 0xFF);  // 80 us from the next period on
    EXPECT_EQ(Status(800 * kUs - 1), 0x06);
    EXPECT_EQ(Status(800 * kUs), 0xC6);
    Out(opl, 800 * kUs, 0x04, 0x80);
    EXPECT_EQ(Status(880 * kUs - 1), 0x06);
    EXPECT_EQ(Status(880 * kUs), 0xC6);
}

TEST_F(Opl2Timers, MaskedOrStoppedTimersSetNoFlag) {
    Out(opl, 0, 0x02, 0xFF);
    Out(opl, 0, 0x03, 0xFF);
    Out(opl, 0, 0x04, 0x43);  // timer 1 masked, both running
    EXPECT_EQ(Status(400 * kUs), 0xA6);
    Out(opl, 400 * kUs, 0x04, 0x63);  // masking timer 2 clears its flag
    EXPECT_EQ(Status(400 * kUs), 0x06);
    EXPECT_EQ(Status(2000 * kUs), 0x06);
    Out(opl, 2000 * kUs, 0x04, 0x00);  // unmasked but stopped
    EXPECT_EQ(Status(10 * kMs), 0x06);
    Out(opl, 10 * kMs, 0x04, 0x01);  // restarting counts from the preset again
    EXPECT_EQ(Status(10 * kMs + 79 * kUs), 0x06);
    EXPECT_EQ(Status(10 * kMs + 80 * kUs), 0xC6);
}

TEST_F(Opl2Timers, ResetWriteIgnoresItsOtherBits) {
    Out(opl, 0, 0x02, 0xFF);
    Out(opl, 0, 0x04, 0x01);
    Out(opl, 100 * kUs, 0x04, 0xC2);  // reset only: no mask, timer 1 not stopped, timer 2 not started
    EXPECT_EQ(Status(100 * kUs), 0x06);
    EXPECT_EQ(Status(160 * kUs), 0xC6);
    Out(opl, 160 * kUs, 0x04, 0x80);
    EXPECT_EQ(Status(81920 * kUs * 2), 0xC6);  // timer 2 never ran
}

}  // namespace
}  // namespace sim
