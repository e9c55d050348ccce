// The whole intro on the simulated PC, from start-up to the exit, watched
// frame by frame as a person in front of the screen would see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "effects/palette.h"
#include "effects/screen.h"
#include "intro/data.h"
#include "intro/release.h"
#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "tests/handed_back.h"
#include "tools/release/release_data.h"

namespace {

using platform::sim_target::RunBare;
using platform::sim_target::RunOnMachine;
using intro_test::ExpectDosGetsItsMachineBack;

constexpr double kFrameSeconds = 900.0 * 449.0 / 28.322e6;
constexpr double kTickSeconds = 65536.0 / 1193182.0;

double Seconds(sim::Nanoseconds t) { return static_cast<double>(t) / sim::kSecond; }

// What the screen showed at one retrace.
struct Look {
    double time = 0;
    bool textMode = false;
    bool cursorVisible = false;
    bool anyLit = false;        // any non-black pixel
    bool anyColour = false;     // any pixel not grey: only the bars show one
    bool litOutsideCell1 = false;  // any non-black pixel outside row 1, column 1
    sim::DacColor entry7;
    std::string row1, row12, row25;  // characters
    std::uint8_t row1Attr2 = 0;      // attribute of row 1, column 2
};

// The built-in release's picture and credit line.
intro::Release BuiltIn() { return intro::ReleaseFrom(intro::BuiltInData, {}); }

std::string RowText(std::span<const std::uint8_t> text, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(text[2 * ((row - 1) * 80 + c)]);
    return s;
}

struct RunResult {
    std::uint8_t exitCode = 0;
    double seconds = 0;
    std::vector<Look> looks;
};

// One run of the intro with the given input; every frame is looked at.
RunResult RunIntro(sim::Machine& machine) {
    RunResult run;
    machine.OnFrame([&](const sim::Frame& frame) {
        Look look;
        look.time = Seconds(machine.Now());
        look.textMode = machine.InTextMode3();
        look.cursorVisible = machine.CursorVisible();
        look.anyLit = std::any_of(frame.pixels.begin(), frame.pixels.end(),
                                  [](sim::Rgb p) { return p.r | p.g | p.b; });
        look.anyColour = std::any_of(frame.pixels.begin(), frame.pixels.end(),
                                     [](sim::Rgb p) { return p.r != p.g || p.g != p.b; });
        for (int y = 0; y < sim::Frame::kHeight && !look.litOutsideCell1; ++y) {
            for (int x = y < 16 ? 9 : 0; x < sim::Frame::kWidth; ++x) {
                const sim::Rgb p = frame.At(x, y);
                if (p.r | p.g | p.b) {
                    look.litOutsideCell1 = true;
                    break;
                }
            }
        }
        look.entry7 = machine.Dac(7);
        const auto text = machine.TextMemory();
        look.row1 = RowText(text, 1);
        look.row12 = RowText(text, 12);
        look.row25 = RowText(text, 25);
        look.row1Attr2 = text[2 * 1 + 1];
        run.looks.push_back(look);
    });
    run.exitCode = RunOnMachine(machine, intro::BuiltInIntro());
    run.seconds = Seconds(machine.Now());
    return run;
}

class WholeIntro : public ::testing::Test {
protected:
    static constexpr double kKeyAt = 4.0;

    static void SetUpTestSuite() {
        sim::Machine::Options options;
        options.synthesize = false;
        machine_ = new sim::Machine(options);
        machine_->ScheduleKey(static_cast<sim::Nanoseconds>(kKeyAt * sim::kSecond), 0x3920);  // space
        machine_->ScheduleKey(static_cast<sim::Nanoseconds>((kKeyAt + 2) * sim::kSecond), 0x1E61);
        run_ = new RunResult(RunIntro(*machine_));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete machine_;
    }

    // The first look at or after virtual second t.
    static const Look& At(double t) {
        for (const Look& look : run_->looks) {
            if (look.time >= t) return look;
        }
        return run_->looks.back();
    }

    static sim::Machine* machine_;
    static RunResult* run_;
};

sim::Machine* WholeIntro::machine_ = nullptr;
RunResult* WholeIntro::run_ = nullptr;

TEST_F(WholeIntro, EndsWithExitCodeZeroAndHandsDosBackItsMachine) {
    EXPECT_EQ(run_->exitCode, 0);
    ExpectDosGetsItsMachineBack(*machine_);
    EXPECT_EQ(machine_->KeysWaiting(), 1);  // the key pressed after the bars is left for DOS
    const std::string screen(machine_->TextMemory().begin(), machine_->TextMemory().begin() + 4000);
    for (int i = 0; i < 4000; i += 2) {
        ASSERT_EQ(static_cast<std::uint8_t>(screen[i]), 0x20);
        ASSERT_EQ(static_cast<std::uint8_t>(screen[i + 1]), 0x07);
    }
}

TEST_F(WholeIntro, TakesTheScriptedWaitsAndFramesAndNoMore) {
    // Fades of 64 frames each, the bars until the key and its frame, then
    // 500 + 1100 (wipe) + 27 x 81 (typewriter) + 500 ms of waits.
    const double waits = 0.5 + 1.1 + 27 * 0.081 + 0.5;
    const double lowest = kKeyAt + waits + 64 * kFrameSeconds;
    EXPECT_GT(run_->seconds, lowest);
    EXPECT_LT(run_->seconds, lowest + 66 * kFrameSeconds + 0.15);
}

TEST_F(WholeIntro, ShowsEachStepInTurn) {
    // The DOS screen fades out over the first 64 frames, then the text mode
    // is set and the logo comes up in the bars.
    EXPECT_TRUE(At(0).anyLit);
    EXPECT_FALSE(At(0).cursorVisible);
    // The last frame before the mode set (the music starts right after it).
    const double musicStart = Seconds(machine_->Opl().Log().front().time);
    const Look* lastFaded = nullptr;
    for (const Look& look : run_->looks) {
        if (look.time < musicStart) lastFaded = &look;
    }
    ASSERT_NE(lastFaded, nullptr);
    EXPECT_FALSE(lastFaded->anyLit);
    EXPECT_GT(lastFaded->time, 63 * kFrameSeconds);
    const Look& bars = At(2.0);
    EXPECT_TRUE(bars.anyLit);
    EXPECT_FALSE(bars.cursorVisible);

    // Half a second of black after the key, then the wipe: two dark grey
    // lines meet in the middle, the last one shrinks away.
    const Look& pause = At(kKeyAt + 0.25);
    EXPECT_FALSE(pause.anyLit);
    EXPECT_EQ(pause.entry7, (sim::DacColor{0, 0, 0}));
    const Look& wiped = At(kKeyAt + 0.5 + 1.1 - 0.04);  // in the wipe's closing pause
    EXPECT_EQ(wiped.row1.substr(1), std::string(79, '\xC4'));
    EXPECT_EQ(wiped.row12, std::string(80, ' '));
    EXPECT_EQ(wiped.row25, RowText(BuiltIn().TitlePicture, 25));

    // The credit line stands in white along the top row before the last fade.
    const Look& typed = At(kKeyAt + 0.5 + 1.1 + 27 * 0.081 + 0.25);
    EXPECT_EQ(typed.row1.substr(1, 27), BuiltIn().CreditText);
    EXPECT_EQ(typed.row1Attr2, 0x0F);
    EXPECT_TRUE(typed.anyLit);
}

TEST_F(WholeIntro, EveryFrameFromTheModeSetToTheFirstBarsFrameIsBlack) {
    // The mode set comes right before the music's first write; the picture
    // is written then, and must show only through the bars. The frame the
    // mode set falls in may show the cursor it puts in row 1, column 1
    // while the BIOS call runs; nothing else.
    const double musicStart = Seconds(machine_->Opl().Log().front().time);
    int frames = 0;
    for (const Look& look : run_->looks) {
        if (look.time < musicStart) continue;
        if (look.anyColour) break;
        if (frames == 0) {
            EXPECT_FALSE(look.litOutsideCell1) << "the frame of the mode set, at " << look.time << " s";
        } else {
            EXPECT_FALSE(look.anyLit) << "frame at " << look.time << " s, before the first frame of the bars";
        }
        ++frames;
    }
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, 4);
}

TEST_F(WholeIntro, MusicStartsAfterTheFirstFadeAndEndsFadedOut) {
    const auto& log = machine_->Opl().Log();
    ASSERT_FALSE(log.empty());
    EXPECT_GT(Seconds(log.front().time), 64 * kFrameSeconds);
    EXPECT_LT(Seconds(log.front().time), 66 * kFrameSeconds);

    // The chip's registers as the writes up to time t left them.
    auto registersAt = [&](double t) {
        std::array<std::uint8_t, 256> regs{};
        for (const auto& write : log) {
            if (Seconds(write.time) < t) regs[write.reg] = write.value;
        }
        return regs;
    };
    constexpr std::uint8_t kCarrierLevel[9] = {0x43, 0x44, 0x45, 0x4B, 0x4C, 0x4D, 0x53, 0x54, 0x55};
    auto loudestCarrier = [&](double t) {
        const auto regs = registersAt(t);
        int loudest = 63;
        for (const std::uint8_t reg : kCarrierLevel) loudest = std::min(loudest, regs[reg] & 0x3F);
        return loudest;
    };
    // Loud while it plays; 64 ticks after the fade request (which follows
    // the wipe) every carrier is at the greatest attenuation, and stays so
    // until the stop.
    const double fadeRequest = kKeyAt + 0.5 + 1.1;
    EXPECT_LT(loudestCarrier(fadeRequest), 32);
    EXPECT_EQ(loudestCarrier(fadeRequest + 64 * kTickSeconds + 0.05), 63);
    EXPECT_EQ(loudestCarrier(run_->seconds - 0.05), 63);
}

TEST(IntroScript, TheLogoIsBlackOnBlackRightAfterTheCopy) {
    sim::Machine machine(sim::Machine::Options{});
    bool lit = true;
    RunBare(machine, [&] {
        effects::SetTextMode();
        hw::CopyToVideo(0, BuiltIn().TitlePicture);
        effects::WaitRetrace();
        effects::WaitRetrace();
        const sim::Frame& frame = machine.LastFrame();
        lit = std::any_of(frame.pixels.begin(), frame.pixels.end(), [](sim::Rgb p) { return p.r | p.g | p.b; });
    });
    EXPECT_FALSE(lit);
}

TEST(IntroScript, CtrlBreakDuringTheBarsEndsWith255AndSilence) {
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    sim::Machine machine(options);
    machine.ScheduleCtrlBreak(3 * sim::kSecond);
    EXPECT_EQ(RunOnMachine(machine, intro::BuiltInIntro()), 255);
    EXPECT_LT(Seconds(machine.Now()), 3.1);
    for (int v = 0; v < 256; ++v) {
        const auto n = static_cast<std::uint8_t>(v);
        EXPECT_EQ(machine.GetVector(n), machine.VectorAtPowerOn(n)) << "vector " << v;
    }
    EXPECT_TRUE(machine.Opl().Silent());
    EXPECT_TRUE(machine.InterruptFlag());
}

TEST(IntroScript, BannerLineAppearsAtTheDosCursorWithTheSwitch) {
    sim::Machine::Options options;
    options.synthesize = false;
    options.commandTail = " fast /#";
    sim::Machine machine(options);
    const int row = machine.CursorRow() + 1;
    const int column = machine.CursorColumn();
    std::string seen;
    machine.OnFrame([&](const sim::Frame&) {
        if (seen.empty()) seen = RowText(machine.TextMemory(), row).substr(column);
    });
    machine.ScheduleKey(2 * sim::kSecond, 0x3920);
    EXPECT_EQ(RunOnMachine(machine, intro::BuiltInIntro()), 0);
    EXPECT_EQ(seen.rfind("- ", 0), 0u) << seen;
    EXPECT_GT(seen.find_first_not_of(' ', 2), 1u);
}

// A release's credit line of one character is typed long before the music's
// 63 fade ticks are over: the black screen after the last fade waits for
// them, so that the music still ends faded out, not cut.
TEST(IntroScript, AShortCreditLineStillEndsTheMusicInItsFade) {
    const std::vector<std::uint8_t> data =
        release::InSegmentData(BuiltIn().TitlePicture, std::vector<std::uint8_t>{'x'});
    sim::Machine::Options options;
    options.render = false;
    options.synthesize = false;
    sim::Machine machine(options);
    machine.ScheduleKey(2 * sim::kSecond, 0x3920);
    EXPECT_EQ(RunOnMachine(machine, intro::ProgramOf({data, intro::MusicModule})), 0);
    // StopMusic's silencing: channel 0's levels, then its sustain and
    // release (80h) set to the fastest release; nothing else writes 80h
    // with 0Fh here.
    const auto& log = machine.Opl().Log();
    std::size_t stop = log.size();
    for (std::size_t i = log.size(); i-- > 2;) {
        if (log[i].reg == 0x80 && log[i].value == 0x0F) {
            stop = i - 2;
            break;
        }
    }
    ASSERT_LT(stop, log.size());
    std::array<std::uint8_t, 256> regs{};
    for (std::size_t i = 0; i < stop; ++i) regs[log[i].reg] = log[i].value;
    for (const std::uint8_t reg : {0x43, 0x44, 0x45, 0x4B, 0x4C, 0x4D, 0x53, 0x54, 0x55}) {
        EXPECT_EQ(regs[reg] & 0x3F, 63) << "carrier " << int{reg} << " just before the stop";
    }
}

}  // namespace
