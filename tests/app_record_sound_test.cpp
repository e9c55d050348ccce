// The WAV of a recorded run holds the very samples of the run, whatever the
// threads did: synthesis in the background taken as it comes, the rest at
// the end, the file written on a thread of its own. The reference is the
// same run with every sample waited for at every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/intro/options.h"
#include "app/intro/run.h"
#include "intro/data.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "tests/app_process.h"

namespace {

constexpr sim::Nanoseconds kKeyAt = 2 * sim::kSecond;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::size_t kWavHeaderBytes = 44;

std::vector<std::int16_t> WaitedForAtEveryFrame(sim::Opl2::Core core) {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = true;
    options.oplCore = core;
    sim::Machine machine(options);
    machine.Opl().KeepLog(false);
    std::vector<std::int16_t> samples;
    const auto take = [&] {
        const auto made = machine.Opl().TakeSamples(sim::Opl2::Wait::All);
        samples.insert(samples.end(), made.begin(), made.end());
    };
    machine.OnFrame([&](const sim::Frame&) { take(); });
    machine.ScheduleKey(kKeyAt, kSpace);
    platform::sim_target::RunOnMachine(machine, intro::BuiltInIntro());
    machine.Opl().RunUntil(machine.Now());
    take();
    return samples;
}

std::vector<std::int16_t> Recorded(sim::Opl2::Core core, const app_test::ScratchDir& dir) {
    app::Options options;
    options.headless = true;
    options.oplCore = core;
    options.recordDir = (dir.Path() / "rec").string();
    options.keys.push_back({kKeyAt, kSpace});
    std::ostringstream log;
    const app::Summary summary = app::Run(options, nullptr, intro::BuiltInIntro(), log);
    EXPECT_EQ(summary.status, 0) << log.str();
    const std::string wav = app_test::ReadFile(dir.Path() / "rec" / "audio.wav");
    if (wav.size() < kWavHeaderBytes) return {};
    std::vector<std::int16_t> samples((wav.size() - kWavHeaderBytes) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(app_test::Little(wav, kWavHeaderBytes + 2 * i, 2));
    }
    return samples;
}

class RecordedSound : public ::testing::TestWithParam<sim::Opl2::Core> {};

TEST_P(RecordedSound, IsTheRunsSoundSampleForSample) {
    const app_test::ScratchDir dir("recorded_sound");
    const std::vector<std::int16_t> reference = WaitedForAtEveryFrame(GetParam());
    const std::vector<std::int16_t> recorded = Recorded(GetParam(), dir);
    ASSERT_GT(reference.size(), 5u * sim::Opl2::kSampleRate);
    ASSERT_EQ(recorded.size(), reference.size());
    std::size_t firstDifference = 0;
    while (firstDifference < recorded.size() && recorded[firstDifference] == reference[firstDifference]) {
        ++firstDifference;
    }
    EXPECT_EQ(firstDifference, recorded.size()) << "the recording differs from sample " << firstDifference;
}

// The fast core's output depends on where its rendering is cut, the
// accurate core's does not: both are checked.
INSTANTIATE_TEST_SUITE_P(Cores, RecordedSound, ::testing::Values(sim::Opl2::Core::Nuked, sim::Opl2::Core::Fast),
                         [](const auto& info) { return info.param == sim::Opl2::Core::Fast ? "Fast" : "Accurate"; });

}  // namespace
