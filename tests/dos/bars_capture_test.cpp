// INTRO.EXE in DOSBox, filmed frame by frame with DOSBox's video capture
// from the DOS prompt into the raster bars, at the slowest and fastest
// speeds the program runs at: nothing of the logo shows before the bars,
// and, at fixed speeds, every frame of the bars is the simulated PC's frame
// of the same number, with none dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/dos/dos_test_support.h"
#include "tests/dos/dosbox_window.h"
#include "tests/dos/frame_compare.h"
#include "tests/dos/video_capture.h"

namespace dostest {
namespace {

// TICKS.COM presses the key at tick 90 (4.9 s): about 3.9 s of bars, more
// than one cycle of their motion.
constexpr int kKeyTick = 90;
constexpr int kMinimumBarFrames = 230;
constexpr int kBarCycleFrames = 255;  // the bars' motion repeats after 255 frames
// The simulated frames held against the capture: from before the first bar
// frame (about frame 65) through one whole cycle of the bars.
constexpr int kFirstSimulatedFrame = 50;
constexpr int kSimulatedFrames = 30 + kBarCycleFrames;
constexpr double kSimulatedKeySeconds = 5.5;  // after the last of those frames
// The emulated VGA's mode 3 frame rate, as DOSBox writes it into the file.
constexpr double kFramesPerSecond = 1 / kFrameSeconds;
constexpr double kFrameRateTolerance = 0.01;
// Failing frames described in full; the rest are only counted.
constexpr int kDescribedFailures = 3;

// The simulated bar frames of one cycle, the first bar frame first.
struct SimulatedBars {
    std::map<std::vector<std::uint16_t>, int> cycle;  // RGB565 pixels -> bar frame number
    std::vector<Rgb565Frame> frames;
};

// Throws std::runtime_error when the run fails or its frames are not as
// expected: no bars at first, then one cycle of distinct bar frames.
SimulatedBars SimulateBars(const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder);
    std::vector<std::string> options = {"--key", Seconds(kSimulatedKeySeconds)};
    for (int k = 0; k < kSimulatedFrames; ++k) {
        const int frame = kFirstSimulatedFrame + k;
        options.push_back("--snapshot");
        options.push_back(Seconds(FrameSeconds(frame)) + "=frame_" + std::to_string(frame) + ".png");
    }
    if (RunSimulatedIntro(options, folder) != 0) throw std::runtime_error("the simulated intro did not exit with 0");
    SimulatedBars bars;
    for (int k = 0; k < kSimulatedFrames && bars.frames.size() < kBarCycleFrames; ++k) {
        const int frame = kFirstSimulatedFrame + k;
        const Rgb565Frame picture = ToRgb565(ReadPng(folder / ("frame_" + std::to_string(frame) + ".png")));
        const bool lit = HasColour(picture);
        if (k == 0 && lit) throw std::runtime_error("simulated frame " + std::to_string(frame) + " already shows bars");
        if (bars.frames.empty() && !lit) continue;
        if (!lit) throw std::runtime_error("simulated frame " + std::to_string(frame) + " shows no bars");
        bars.cycle.emplace(picture.pixels, static_cast<int>(bars.frames.size()));
        bars.frames.push_back(picture);
    }
    if (bars.cycle.size() != kBarCycleFrames) {
        throw std::runtime_error("the simulated frames do not hold one cycle of distinct bar frames");
    }
    return bars;
}

enum class Shown { Black, CursorCellOnly, Bars, Other };

void PrintTo(Shown shown, std::ostream* out) {
    constexpr const char* kNames[] = {"black", "only the cursor cell lit", "bars", "something else"};
    *out << kNames[static_cast<int>(shown)];
}

// A captured frame: what it shows and, for bars, which simulated bar frame
// of the cycle it equals (-1: none).
struct CapturedFrame {
    Shown shown = Shown::Other;
    int barFrame = -1;
};

// Lit pixels only in the top left character cell, where the mode set puts
// the cursor.
bool OnlyTheCursorCellLit(const Rgb565Frame& frame) {
    const int cellWidth = frame.width / kColumns;
    const int cellHeight = frame.height / kRows;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const bool inCell = x < cellWidth && y < cellHeight;
            if (!inCell && frame.pixels[static_cast<std::size_t>(y) * frame.width + x] != 0) return false;
        }
    }
    return true;
}

// The nearest simulated bar frame, for a failure message.
std::string Nearest(const SimulatedBars& bars, const Rgb565Frame& frame) {
    int nearest = 0;
    LineDifference difference = CompareLines(bars.frames[0], frame);
    for (std::size_t k = 1; k < bars.frames.size(); ++k) {
        const LineDifference other = CompareLines(bars.frames[k], frame);
        if (!other.sameSize) continue;
        if (!difference.sameSize || other.differingLines < difference.differingLines) {
            difference = other;
            nearest = static_cast<int>(k);
        }
    }
    return "nearest simulated bar frame " + std::to_string(nearest) + ": " + difference.Describe();
}

struct CaptureCase {
    const char* name;
    const char* cycles;
    // At max DOSBox runs as many cycles as the host gives it: on a loaded
    // host that falls below the slowest 386 for a while and the bars drop
    // frames, as they would on such a machine. What shows before the bars
    // does not depend on speed and is checked at every setting.
    bool barsInTurn = true;
};

void PrintTo(const CaptureCase& param, std::ostream* out) { *out << '"' << param.cycles << '"'; }

class BarsCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(BarsCapture, ShowNothingOfTheLogoBeforeTheBarsAndEverySimulatedBarFrameInTurn) {
    if (!kVideoCapturesReadable) {
        GTEST_SKIP() << "built without FFmpeg's libraries: DOSBox's video captures cannot be read";
    }
    DosBoxSetup setup;
    setup.cycles = GetParam().cycles;
    setup.programs = {IntroExe(), Helper("TICKS.COM")};
    // The capture starts while pause waits for a key, before INTRO.EXE runs;
    // DOSBox's exit ends it.
    setup.batch = {"cls", "pause", "TICKS " + std::to_string(kKeyTick)};
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    auto simulation = std::async(std::launch::async, SimulateBars, dosbox.Folder() / "sim");
    DosBoxWindow window(dosbox);
    ASSERT_TRUE(window.PressUntilLogged({"ctrl", "alt", "F5"}, "Capturing Video"))
        << "DOSBox did not start its video capture\n" << dosbox.Log();
    ASSERT_TRUE(window.Press({"space"}));
    ASSERT_TRUE(dosbox.WaitForExit(kRunTimeout)) << "DOSBox did not end\n" << dosbox.Log();
    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 0);
    const SimulatedBars simulated = simulation.get();
    const auto videos = dosbox.CaptureFiles(".avi");
    ASSERT_EQ(videos.size(), 1u) << "DOSBox's video captures";

    std::vector<CapturedFrame> captured;
    std::vector<std::string> unmatched;  // bar frames that equal no simulated one
    const VideoCaptureInfo info = ReadVideoCapture(videos.front(), [&](const Rgb565Frame& frame) {
        CapturedFrame shown;
        if (HasColour(frame)) {
            shown.shown = Shown::Bars;
            const auto found = simulated.cycle.find(frame.pixels);
            const Rgb565Frame& first = simulated.frames.front();
            const bool sameSize = frame.width == first.width && frame.height == first.height;
            if (sameSize && found != simulated.cycle.end()) {
                shown.barFrame = found->second;
            } else if (unmatched.size() < kDescribedFailures) {
                unmatched.push_back("frame " + std::to_string(captured.size()) + ": " + Nearest(simulated, frame));
            }
        } else if (std::all_of(frame.pixels.begin(), frame.pixels.end(), [](std::uint16_t p) { return p == 0; })) {
            shown.shown = Shown::Black;
        } else if (OnlyTheCursorCellLit(frame)) {
            shown.shown = Shown::CursorCellOnly;
        }
        captured.push_back(shown);
    });
    EXPECT_NEAR(info.framesPerSecond, kFramesPerSecond, kFrameRateTolerance);
    EXPECT_EQ(info.decodedFrames, info.declaredFrames) << "frames decoded against the file's frame count";
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured.front().shown, Shown::Other) << "the first frame does not show the DOS prompt";
    const auto number = [&](auto frame) { return static_cast<int>(frame - captured.begin()); };

    const auto isBars = [](const CapturedFrame& frame) { return frame.shown == Shown::Bars; };
    const auto isBlack = [](const CapturedFrame& frame) { return frame.shown == Shown::Black; };
    const auto firstBars = std::find_if(captured.begin(), captured.end(), isBars);
    ASSERT_NE(firstBars, captured.end()) << "no captured frame shows the bars";
    const auto lastBars = std::find_if_not(firstBars, captured.end(), isBars);
    const auto firstBlack = std::find_if(captured.begin(), firstBars, isBlack);
    ASSERT_NE(firstBlack, firstBars) << "no black frame between the DOS prompt and the bars";

    // From the end of the first fade to the bars the screen stays black: at
    // most the cursor that the mode set puts at the top left shows.
    const int cursorFrames = static_cast<int>(
        std::count_if(firstBlack, firstBars, [](const CapturedFrame& f) { return f.shown == Shown::CursorCellOnly; }));
    for (auto frame = firstBlack; frame != firstBars; ++frame) {
        EXPECT_NE(frame->shown, Shown::Other) << "frame " << number(frame) << ", after the black frame "
                                              << number(firstBlack) << " and before the first bar frame "
                                              << number(firstBars);
    }

    std::cout << info.decodedFrames << " frames at " << info.framesPerSecond << " Hz: the first black one "
              << number(firstBlack) << ", " << cursorFrames << " with only the cursor cell lit, bars from "
              << number(firstBars) << " for " << (lastBars - firstBars) << " frames\n";
    if (!GetParam().barsInTurn) return;

    // Bar frame k is the simulated bar frame k (of the cycle), the first one
    // included: none dropped, none shown twice.
    const int barFrames = static_cast<int>(lastBars - firstBars);
    int outOfTurn = 0;
    std::string outOfTurnReport;
    for (int k = 0; k < barFrames; ++k) {
        const int got = firstBars[k].barFrame;
        if (got == k % kBarCycleFrames) continue;
        if (outOfTurn++ < kDescribedFailures) {
            const std::string equals = got < 0 ? "no simulated bar frame" : "simulated bar frame " + std::to_string(got);
            outOfTurnReport += "\n  frame " + std::to_string(number(firstBars) + k) + " (bar frame " +
                               std::to_string(k) + ") equals " + equals;
        }
    }
    EXPECT_EQ(outOfTurn, 0) << "bar frames out of turn:" << outOfTurnReport;
    for (const auto& failure : unmatched) ADD_FAILURE() << failure;
    const auto laterBars = std::find_if(lastBars, captured.end(), isBars);
    EXPECT_TRUE(laterBars == captured.end())
        << "frame " << number(lastBars) << " shows " << ::testing::PrintToString(lastBars->shown)
        << " amid the bars (frames " << number(firstBars) << " to " << number(laterBars)
        << " and on): the bars missed a frame";
    EXPECT_GE(barFrames, kMinimumBarFrames);
}

INSTANTIATE_TEST_SUITE_P(Cycles, BarsCapture,
                         ::testing::Values(CaptureCase{"Fixed2000", "fixed 2000"},
                                           CaptureCase{"Fixed3000", "fixed 3000"},
                                           CaptureCase{"Fixed20000", "fixed 20000"},
                                           CaptureCase{"Fixed300000", "fixed 300000"},
                                           CaptureCase{"Max", "max", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dostest
