// INTRO.EXE in DOSBox against the same intro on the simulated PC: the OPL2
// register writes of a whole run, and screenshots of the raster bars and of
// the pause after the credit line. For the built-in release and for those
// the kit makes (tests/kit/): the example, whose simulated runs are intro
// --release of its EXE, and a module of 50 patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

#include "formats/opl2_registers.h"
#include "tests/dos/dos_test_support.h"
#include "tests/dos/dosbox_window.h"
#include "tests/support/dro_reader.h"
#include "tests/dos/frame_compare.h"
#include "tests/dos/opl_sequence.h"
#include "tests/support/files.h"

namespace dostest {
namespace {

using Regs = formats::Opl2Registers;

// An INTRO.EXE, and the options that make the simulated intro run the same
// release.
struct Release {
    const char* name;
    std::filesystem::path exe;
    std::vector<std::string> simulated;
};

std::ostream& operator<<(std::ostream& os, const Release& release) { return os << release.name; }

Release BuiltIn() { return {"BuiltIn", IntroExe(), {}}; }
Release MadeByTheKit(const char* name, const char* folder) {
    const std::filesystem::path exe = std::filesystem::path(QVN_KIT_RELEASES_DIR) / folder / "INTRO.EXE";
    return {name, exe, {"--release", exe.string()}};
}

// The simulated intro of `release` with `options`.
int RunSimulated(const Release& release, std::vector<std::string> options, const std::filesystem::path& folder) {
    options.insert(options.begin(), release.simulated.begin(), release.simulated.end());
    return RunSimulatedIntro(options, folder);
}

class OplCapture : public ::testing::TestWithParam<Release> {};
class Screenshots : public ::testing::TestWithParam<Release> {};

// Arms DOSBox's raw OPL capture (Ctrl+Alt+F7, sent to the window: XTEST's
// Ctrl+Alt+F7 would be a VT switch). DOSBox says so in its log and opens the
// file at the first key-on.
void ArmOplCapture(DosBoxWindow& window, const DosBox& dosbox) {
    if (!window.PressUntilLogged({"ctrl", "alt", "F7"}, "Preparing to capture Raw OPL")) {
        FAIL() << "DOSBox did not arm its OPL capture\n" << dosbox.Log();
    }
}

// At the key tick TICKS.COM presses space from its timer interrupt, right
// after the music's step of that tick. The simulated PC's ticks come at
// whole multiples of the tick from power-on, where its program starts; in
// DOSBox INTRO.EXE starts a fraction of a tick after TICKS.COM began
// counting. The simulated key therefore goes in 2 ms after its tick j, for
// a few j around the key tick.
constexpr int kKeyTick = 55;  // about 3 s: two seconds of bars
constexpr int kCandidateTicksBefore = 2;
constexpr int kCandidateTicksAfter = 1;
constexpr double kKeyAfterTick = 0.002;
// StopMusic ends the run about 65 ticks after the fade's first tick, 63 of
// them fade steps; how many whole ticks fall before it depends on how the
// display and timer clocks stand to each other, so the comparison leaves out
// the last two ticks before it.
constexpr double kLeftOutAtTheEnd = 2 * kTickSeconds;

TEST_P(OplCapture, EqualsTheSimulatedWritesFromStartMusicThroughTheFade) {
    const Release& release = GetParam();
    DosBoxSetup setup;
    setup.programs = {release.exe, Helper("TICKS.COM")};
    // pause: INTRO.EXE starts only when the test has armed the capture and
    // sends a key.
    setup.batch = {"pause", "TICKS " + std::to_string(kKeyTick)};
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    DosBoxWindow window(dosbox);
    ArmOplCapture(window, dosbox);
    if (HasFatalFailure()) return;
    window.Press({"space"});
    ASSERT_TRUE(dosbox.WaitForExit(kRunTimeout)) << "DOSBox did not end\n" << dosbox.Log();
    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 0);
    const auto captures = dosbox.CaptureFiles(".dro");
    ASSERT_EQ(captures.size(), 1u) << "DOSBox's OPL captures";
    const CaptureParts captured = SplitCapture(ReadDro(captures.front()));

    const auto simFolder = dosbox.Folder() / "sim";
    std::filesystem::create_directory(simFolder);
    std::string report;
    int matched = -1;
    for (int tick = kKeyTick - kCandidateTicksBefore; tick <= kKeyTick + kCandidateTicksAfter && matched < 0; ++tick) {
        const double keyTime = tick * kTickSeconds + kKeyAfterTick;
        const std::string log = "opl_" + std::to_string(tick) + ".txt";
        ASSERT_EQ(RunSimulated(release, {"--key", Seconds(keyTime), "--opl-log", log}, simFolder), 0);
        const auto writes = ReadOplLog(simFolder / log);
        ASSERT_FALSE(writes.empty());
        RegisterFile chip{};
        const auto changed = ChangedWrites(writes, chip);
        const double until = writes.back().seconds - kLeftOutAtTheEnd;

        // The compared stretch must hold the whole fade: every carrier at
        // the greatest attenuation at its end.
        RegisterFile atEnd{};
        for (const auto& write : changed) {
            if (write.seconds < until) atEnd[write.reg] = write.value;
        }
        for (int c = 0; c < Regs::kChannels; ++c) {
            const formats::ByteField attenuation = Regs::OpTotalLevel(Regs::CarrierOffset(c));
            ASSERT_EQ(formats::Extract(atEnd, attenuation), attenuation.Max())
                << "the simulated fade is not complete " << Seconds(until) << " s into the run";
        }

        const CaptureMatch match = MatchCapture(changed, captured, until);
        report += "key " + Seconds(keyTime) + " s (tick " + std::to_string(tick) + "): ";
        if (match.Equal()) {
            matched = tick;
            std::cout << "The capture equals the simulated run with the key at " << Seconds(keyTime) << " s (tick "
                      << tick << "; TICKS.COM pressed it at tick " << kKeyTick << "): " << match.dumpAt + 1
                      << " writes folded into the capture's dump, then " << match.compared
                      << " writes one by one up to " << Seconds(until) << " s\n";
        } else {
            report += match.detail + "\n";
        }
    }
    EXPECT_GE(matched, 0) << "the captured OPL2 writes equal no simulated run:\n" << report;
}

// The simulated frames the screenshots are held against: one whole cycle of
// the bars and the pause after the credit line, as --snapshot pictures (the
// run's other frames are not needed).
constexpr double kSimulatedKeySeconds = 5.5;
constexpr int kBarCycleFrames = 255;  // the bars' motion repeats after 255 frames
constexpr int kFirstCycleFrame = 100;  // 1.4 s: the bars run from frame 65 to the key
// The last fade takes 64 frames and the program ends right after it: the
// pause after the credit line is the 500 ms before that.
constexpr double kLastFadeSeconds = 64 * kFrameSeconds;
constexpr double kPauseSeconds = 0.5;

struct SimulatedFrames {
    std::map<std::vector<std::uint16_t>, int> barCycle;  // RGB565 pixels -> frame number
    std::vector<std::pair<int, Rgb565Frame>> bars;
    Rgb565Frame pause;
};

double RunSeconds(const std::filesystem::path& summary) {
    const std::string json = test_support::ReadFile(summary);
    const std::string key = "\"virtual_seconds\":";
    const auto at = json.find(key);
    if (at == std::string::npos) throw std::runtime_error("no virtual_seconds in " + summary.string());
    return std::stod(json.substr(at + key.size()));
}

// Runs the simulated intro twice: once to learn when it ends, once for the
// pictures. Throws std::runtime_error when a run or a picture fails.
SimulatedFrames SimulateFrames(const Release& release, const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder);
    const std::string key = Seconds(kSimulatedKeySeconds);
    if (RunSimulated(release, {"--key", key, "--summary", "summary.json"}, folder) != 0) {
        throw std::runtime_error("the simulated intro did not exit with 0");
    }
    const double pauseMiddle = RunSeconds(folder / "summary.json") - kLastFadeSeconds - kPauseSeconds / 2;
    std::vector<std::string> options = {"--key", key};
    for (int k = 0; k < kBarCycleFrames; ++k) {
        const int frame = kFirstCycleFrame + k;
        options.push_back("--snapshot");
        options.push_back(Seconds(FrameSeconds(frame)) + "=bars_" + std::to_string(frame) + ".png");
    }
    // Two pictures 200 ms apart: the same when both are in the pause.
    options.push_back("--snapshot");
    options.push_back(Seconds(pauseMiddle - 0.1) + "=pause_a.png");
    options.push_back("--snapshot");
    options.push_back(Seconds(pauseMiddle + 0.1) + "=pause_b.png");
    if (RunSimulated(release, options, folder) != 0) throw std::runtime_error("the simulated intro did not exit with 0");

    SimulatedFrames frames;
    for (int k = 0; k < kBarCycleFrames; ++k) {
        const int frame = kFirstCycleFrame + k;
        const RgbImage image = ReadPng(folder / ("bars_" + std::to_string(frame) + ".png"));
        if (!HasColour(image)) throw std::runtime_error("simulated frame " + std::to_string(frame) + " shows no bars");
        frames.bars.emplace_back(frame, ToRgb565(image));
        frames.barCycle.emplace(frames.bars.back().second.pixels, frame);
    }
    const RgbImage pause = ReadPng(folder / "pause_a.png");
    frames.pause = ToRgb565(pause);
    if (!HasWhite(pause) || !(ToRgb565(ReadPng(folder / "pause_b.png")) == frames.pause)) {
        throw std::runtime_error("the simulated pictures at " + Seconds(pauseMiddle) +
                                 " s +- 0.1 s are not the pause after the credit line");
    }
    return frames;
}

// In DOSBox the key comes at tick 80 (4.4 s): 3.5 s of bars.
constexpr int kScreenshotKeyTick = 80;
// Screenshots are asked for at this pace from the bars to the end, so that
// several fall into the 500 ms pause.
constexpr Milliseconds kScreenshotInterval(100);
constexpr int kMinimumBarShots = 10;

bool AllBlack(const Rgb565Frame& frame) {
    return std::all_of(frame.pixels.begin(), frame.pixels.end(), [](std::uint16_t pixel) { return pixel == 0; });
}

TEST_P(Screenshots, OfTheBarsAndOfTheCreditPauseEqualSimulatedFrames) {
    const Release& release = GetParam();
    DosBoxSetup setup;
    setup.programs = {release.exe, Helper("TICKS.COM")};
    // cls: the DOSBox banner's colours would pass for bars while they fade.
    setup.batch = {"cls", "TICKS " + std::to_string(kScreenshotKeyTick)};
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    // The simulated pictures are made while DOSBox runs.
    auto simulation = std::async(std::launch::async, SimulateFrames, release, dosbox.Folder() / "sim");
    DosBoxWindow window(dosbox);
    // Screenshots until DOSBox ends, at a steady pace: the wall-clock waits
    // are between capture keys.
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    while (std::chrono::steady_clock::now() < deadline && window.RequestScreenshot()) {
        std::this_thread::sleep_for(kScreenshotInterval);
        if (!dosbox.Running()) break;
    }
    ASSERT_TRUE(dosbox.WaitForExit(Milliseconds(0))) << "DOSBox did not end\n" << dosbox.Log();
    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 0);
    const SimulatedFrames simulated = simulation.get();
    ASSERT_EQ(simulated.barCycle.size(), static_cast<std::size_t>(kBarCycleFrames))
        << "distinct simulated frames in one cycle of the bars";

    // The screenshots taken while INTRO.EXE ran, in the order taken.
    std::vector<std::filesystem::path> shots;
    for (const auto& file : dosbox.CaptureFiles(".png")) {
        if (file.filename().string().rfind("intro_", 0) == 0) shots.push_back(file);
    }
    int barShots = 0;
    int pauseShots = 0;
    int firstBars = -1;
    int lastBars = -1;
    std::vector<int> black;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const RgbImage image = ReadPng(shots[i]);
        const Rgb565Frame shot = ToRgb565(image);
        if (HasColour(image)) {
            ++barShots;
            if (firstBars < 0) firstBars = static_cast<int>(i);
            lastBars = static_cast<int>(i);
            const bool sameSize = shot.width == simulated.pause.width && shot.height == simulated.pause.height;
            if (sameSize && simulated.barCycle.count(shot.pixels) != 0) continue;
            // No frame of the cycle equals it: report the nearest.
            LineDifference nearest = CompareLines(simulated.bars.front().second, shot);
            int nearestFrame = simulated.bars.front().first;
            for (const auto& [number, frame] : simulated.bars) {
                const LineDifference difference = CompareLines(frame, shot);
                if (difference.differingLines < nearest.differingLines) {
                    nearest = difference;
                    nearestFrame = number;
                }
            }
            ADD_FAILURE() << shots[i].filename() << " shows the bars but equals no simulated frame of their cycle; "
                          << "nearest: frame " << nearestFrame << ", " << nearest.Describe();
        } else if (shot == simulated.pause) {
            ++pauseShots;
        } else if (AllBlack(shot)) {
            black.push_back(static_cast<int>(i));
        }
    }
    std::cout << shots.size() << " screenshots: " << barShots << " of the bars, " << pauseShots
              << " of the pause after the credit line\n";
    EXPECT_GE(barShots, kMinimumBarShots);
    EXPECT_GE(pauseShots, 1) << "no screenshot equals the simulated pause after the credit line";
    // A refresh the bars miss shows black: the bars flicker.
    for (const int i : black) {
        EXPECT_FALSE(i > firstBars && i < lastBars) << shots[i].filename() << " is black amid the bars";
    }
}

// The module of 50 patterns keeps the built-in picture and credit line: its
// screenshots would show nothing new.
INSTANTIATE_TEST_SUITE_P(IntroVsSimulatedPc, OplCapture,
                         ::testing::Values(BuiltIn(), MadeByTheKit("Example", "example"),
                                           MadeByTheKit("FiftyPatterns", "fifty")),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(IntroVsSimulatedPc, Screenshots,
                         ::testing::Values(BuiltIn(), MadeByTheKit("Example", "example")),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dostest
