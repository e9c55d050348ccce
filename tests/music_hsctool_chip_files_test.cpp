// hsctool render into VGM and DRO files, read back by the test's own
// readers of the formats' public descriptions (tests/support/): the
// register stream is hsctool trace's, each tick's writes at that tick's
// time, the VGM loop at the song's loop point, the length that of one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app_process.h"
#include "tests/music_fixture.h"
#include "tests/support/dro_reader.h"
#include "tests/support/vgm_reader.h"

namespace music_test {
namespace {

using app_test::Expand;
using app_test::Result;
using app_test::ScratchDir;

const std::string kBuiltIn = QVN_BINARY_DIR "/assets/music_module.hsc";
constexpr int kOnePassTicks = 4352;  // of the built-in module (hsctool info)

// Timer tick k, 65536 clocks of 1193182 Hz each: the sample (44100 Hz) and
// the millisecond it falls in.
std::uint64_t TickSample(std::uint64_t k) { return k * 65536 * 44100 / 1193182; }
std::uint64_t TickMillisecond(std::uint64_t k) { return k * 65536 * 1000 / 1193182; }

// hsctool trace: entry k holds the writes of tick k (0: StartMusic's).
std::vector<Writes> Trace(const ScratchDir& dir, const std::string& module, int ticks) {
    const Result r = app_test::RunIn(dir, app_test::kHsctool, {"trace", module, "--ticks", std::to_string(ticks)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Writes> trace;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("tick ")) {
            trace.emplace_back();
        } else {
            const unsigned long both = std::stoul(line.substr(0, 2) + line.substr(3, 2), nullptr, 16);
            trace.back().push_back({static_cast<std::uint8_t>(both >> 8), static_cast<std::uint8_t>(both & 0xFF)});
        }
    }
    return trace;
}

struct Timed {
    W write;
    std::uint64_t time;  // samples or milliseconds
};

// Each traced write beside the time the file gives it: the same stream,
// and the first write of tick k at tick k's time or one unit after (a
// write takes some 40 us of port accesses, a tick's first comes within a
// few of the tick).
void ExpectTheTrace(const std::vector<Writes>& trace, const std::vector<Timed>& file,
                    std::uint64_t (*tickTime)(std::uint64_t)) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < trace.size(); ++k) {
        for (std::size_t j = 0; j < trace[k].size(); ++j, ++i) {
            ASSERT_LT(i, file.size()) << "the file ends before tick " << k;
            ASSERT_EQ(file[i].write, trace[k][j]) << "write " << j << " of tick " << k;
            if (j == 0) {
                EXPECT_GE(file[i].time, tickTime(k)) << "tick " << k;
                EXPECT_LE(file[i].time, tickTime(k) + 1) << "tick " << k;
            }
            if (i > 0) {
                EXPECT_GE(file[i].time, file[i - 1].time);
            }
        }
    }
    EXPECT_EQ(i, file.size()) << "writes after the last traced tick";
}

std::vector<Timed> Timeline(const test_support::VgmFile& vgm) {
    std::vector<Timed> timed;
    for (const auto& w : vgm.writes) timed.push_back({{w.reg, w.value}, w.sample});
    return timed;
}

std::vector<Timed> Timeline(const test_support::DroCapture& dro) {
    std::vector<Timed> timed;
    for (const auto& w : dro.writes) {
        EXPECT_EQ(w.bank, 0);
        timed.push_back({{w.reg, w.value}, w.ms});
    }
    return timed;
}

class HsctoolChipFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScratchDir>("hsctool_chip");
        // One pass of the built-in module: StartMusic and ticks 1 to the
        // last before the song comes back.
        trace_ = Trace(*dir_, kBuiltIn, kOnePassTicks);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static Result Render(const std::string& module, const std::string& out, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"render", module, out};
        args.insert(args.end(), more.begin(), more.end());
        return app_test::RunIn(*dir_, app_test::kHsctool, Expand(args, *dir_));
    }

    static inline std::unique_ptr<ScratchDir> dir_;
    static inline std::vector<Writes> trace_;
};

TEST_F(HsctoolChipFiles, AVgmFileHoldsOnePassOfTheTraceAndLoopsToTheStart) {
    const Result r = Render(kBuiltIn, "@/music.vgm");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const test_support::VgmFile vgm = test_support::ReadVgm(*dir_ / "music.vgm");
    EXPECT_GE(vgm.version, 0x151u);
    EXPECT_EQ(vgm.ym3812Clock, 3'579'545u);
    EXPECT_TRUE(vgm.otherFields.empty()) << "another chip's clock or a field set at " << vgm.otherFields.front();
    ExpectTheTrace(trace_, Timeline(vgm), TickSample);
    // It ends where tick 4353 plays the first row again: the song's end
    // mark leads back to position 0, whose first row tick 1 played.
    EXPECT_EQ(vgm.totalSamples, TickSample(kOnePassTicks + 1));
    EXPECT_EQ(vgm.samples, vgm.totalSamples);
    ASSERT_TRUE(vgm.loopOffset);
    EXPECT_EQ(vgm.loopSample, TickSample(1));
    EXPECT_EQ(vgm.loopSamples, vgm.totalSamples - TickSample(1));
    const auto firstOfTick1 = vgm.writes.at(trace_[0].size());
    EXPECT_GE(firstOfTick1.offset, *vgm.loopOffset) << "StartMusic's writes are not played again";
    // The GD3 tag: the track named as the file, the program that made it.
    ASSERT_EQ(vgm.gd3.size(), 11u);
    EXPECT_EQ(vgm.gd3[0], "music_module");
    EXPECT_EQ(vgm.gd3[9], "hsctool 1.0");
}

TEST_F(HsctoolChipFiles, TheBuiltInSongsSecondPassWritesWhatTheFirstDidFromTheLoop) {
    // What the VGM loop stands for: from tick 1 on, the song played again.
    const std::vector<Writes> twice = Trace(*dir_, kBuiltIn, 2 * kOnePassTicks);
    for (int k = 1; k <= kOnePassTicks; ++k) {
        ASSERT_EQ(twice[static_cast<std::size_t>(k + kOnePassTicks)], twice[static_cast<std::size_t>(k)])
            << "tick " << k;
    }
}

TEST_F(HsctoolChipFiles, ADroFileHoldsOnePassOfTheTrace) {
    const Result r = Render(kBuiltIn, "@/music.dro");
    ASSERT_EQ(r.status, 0) << r.err;
    const test_support::DroCapture dro = test_support::ReadDro(*dir_ / "music.dro");
    EXPECT_EQ(dro.hardwareType, 0) << "OPL2";
    ExpectTheTrace(trace_, Timeline(dro), TickMillisecond);
    EXPECT_EQ(dro.milliseconds, TickMillisecond(kOnePassTicks + 1));
}

// Position 0 plays pattern 0, position 1 pattern 1, position 2 jumps back
// to 1: 128 ticks of pattern 0 (tick 1-128), then the loop of pattern 1
// from tick 129 on, 128 ticks long.
std::string SaveLoopModule(const ScratchDir& dir) {
    Module module(2);
    module.Order({0, 1, 0x81})
        .Instrument(0, {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0, 0, 0})
        .Cell(0, 0, 0, Module::Note(4, 0))
        .Cell(1, 0, 0, Module::Note(4, 4))
        .Cell(1, 63, 0, Module::Note(4, 7));
    const std::string path = dir / "loop.hsc";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.Bytes().data()), static_cast<std::streamsize>(module.Bytes().size()));
    return path;
}

TEST_F(HsctoolChipFiles, TheLoopIsAtTheFirstVisitOfThePositionTheSongRepeatsFrom) {
    const std::string path = SaveLoopModule(*dir_);
    ASSERT_EQ(Render(path, "@/loop.vgm").status, 0);
    const test_support::VgmFile vgm = test_support::ReadVgm(*dir_ / "loop.vgm");
    const std::vector<Writes> trace = Trace(*dir_, path, 256);
    ExpectTheTrace(trace, Timeline(vgm), TickSample);
    EXPECT_EQ(vgm.totalSamples, TickSample(257));
    ASSERT_TRUE(vgm.loopOffset);
    EXPECT_EQ(vgm.loopSample, TickSample(129));
    EXPECT_EQ(vgm.loopSamples, TickSample(257) - TickSample(129));
    // The loop's first command is the wait up to tick 129 or its first write.
    std::size_t before = 0;
    for (int k = 0; k < 129; ++k) before += trace[static_cast<std::size_t>(k)].size();
    EXPECT_LT(vgm.writes.at(before - 1).offset, *vgm.loopOffset);
    EXPECT_GE(vgm.writes.at(before).offset, *vgm.loopOffset);
}

// --loops N: the part before the loop once, the loop N times; --start P:
// the song from position P, whose pass ends where P's path repeats.
TEST_F(HsctoolChipFiles, LoopsAndStartSetThePassesAndWhereTheyBegin) {
    const std::string path = SaveLoopModule(*dir_);
    ASSERT_EQ(Render(path, "@/three.vgm", {"--loops", "3"}).status, 0);
    const test_support::VgmFile three = test_support::ReadVgm(*dir_ / "three.vgm");
    ExpectTheTrace(Trace(*dir_, path, 128 + 3 * 128), Timeline(three), TickSample);
    EXPECT_EQ(three.totalSamples, TickSample(1 + 128 + 3 * 128));
    EXPECT_EQ(three.loopSample, TickSample(129)) << "the loop still at its first visit";
    ASSERT_EQ(Render(path, "@/three.dro", {"--loops", "3"}).status, 0);
    EXPECT_EQ(test_support::ReadDro(*dir_ / "three.dro").milliseconds, TickMillisecond(1 + 128 + 3 * 128));

    // From position 1: pattern 1 and its jump back, one pass of 128 ticks
    // looping to the start; its first row is the one tick 129 plays from 0.
    ASSERT_EQ(Render(path, "@/from1.vgm", {"--start", "1"}).status, 0);
    const test_support::VgmFile from1 = test_support::ReadVgm(*dir_ / "from1.vgm");
    EXPECT_EQ(from1.totalSamples, TickSample(129));
    EXPECT_EQ(from1.loopSample, TickSample(1));
    const std::vector<Writes> trace = Trace(*dir_, path, 129);
    std::vector<Writes> startThenTick129 = {trace[0], trace[129]};
    std::vector<Timed> firstTwo = Timeline(from1);
    firstTwo.resize(trace[0].size() + trace[129].size());
    ExpectTheTrace(startThenTick129, firstTwo, TickSample);
}

TEST_F(HsctoolChipFiles, AStartOrLoopsThatCannotBePlayedAreRefusedWith2) {
    Module module(2);
    module.Order({0, 1, 0xFF, 5, 0x84});
    const std::string path = *dir_ / "short.hsc";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.Bytes().data()), static_cast<std::streamsize>(module.Bytes().size()));
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--start", "3"}, "--start 3: " + path + ": song position 3 plays pattern 5, but the file holds 2 patterns"},
        {{"--start", "4"}, "--start 4: " + path + ": song position 4 leads only to jumps and end marks"},
        {{"--loops", "2", "--seconds", "3"}, "--loops and --seconds: give one length, not both"},
        {{"--start", "50"}, "--start: expected a song position from 0 to 49, not '50'"},
        {{"--loops", "0"}, "--loops: expected a whole number from 1 to 100, not '0'"},
    };
    for (const auto& [more, message] : cases) {
        const Result r = Render(path, "@/x.vgm", more);
        EXPECT_EQ(r.status, 2) << more[0];
        EXPECT_TRUE(r.err.starts_with("hsctool: " + message)) << r.err;
    }
    // 100 passes of the built-in song are 6.6 hours.
    const Result tooLong = Render(kBuiltIn, "@/x.wav", {"--loops", "100"});
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_EQ(tooLong.err, "hsctool: --loops 100: 23904 s of music, more than 3600\n");
    EXPECT_FALSE(std::filesystem::exists(*dir_ / "x.vgm"));
}

// --mute and --solo: the same writes at the same times, but that the
// silenced channels' key-on bits (B0h-B8h bit 5; BDh's drums in rhythm
// mode) never reach the chip.
TEST_F(HsctoolChipFiles, MutedChannelsAreNeverKeyedOn) {
    // Notes on channels 0 and 1, then rhythm mode with a drum on 6, 7 and 8.
    Module module;
    module.Cell(0, 0, 0, Module::Note(4, 0)).Cell(0, 0, 1, Module::Note(4, 4));
    module.Cell(0, 2, 0, 0, 0x05);
    for (int c = 6; c < 9; ++c) module.Cell(0, 4, c, Module::Note(3, 0));
    const std::string path = *dir_ / "drums.hsc";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.Bytes().data()), static_cast<std::streamsize>(module.Bytes().size()));
    ASSERT_EQ(Render(path, "@/all.vgm", {"--seconds", "1"}).status, 0);
    const auto all = test_support::ReadVgm(*dir_ / "all.vgm").writes;

    struct Case {
        std::vector<std::string> option;
        std::vector<int> silent;  // channels
    };
    for (const Case& c : {Case{{"--mute", "0"}, {0}}, Case{{"--mute", "1,7-8"}, {1, 7, 8}},
                          Case{{"--solo", "6"}, {0, 1, 2, 3, 4, 5, 7, 8}},
                          Case{{"--solo", "0-1", "--mute", "1"}, {1, 2, 3, 4, 5, 6, 7, 8}}}) {
        SCOPED_TRACE(c.option[0] + " " + c.option[1]);
        std::vector<std::string> more = {"--seconds", "1"};
        more.insert(more.end(), c.option.begin(), c.option.end());
        ASSERT_EQ(Render(path, "@/muted.vgm", more).status, 0);
        const auto muted = test_support::ReadVgm(*dir_ / "muted.vgm").writes;
        ASSERT_EQ(muted.size(), all.size());
        const std::uint8_t drumsOf[9] = {0, 0, 0, 0, 0, 0, 0x10, 0x09, 0x06};
        std::uint8_t keyOn = 0x20, drums = 0;
        for (const int ch : c.silent) drums |= drumsOf[ch];
        bool keyedSilent = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            ASSERT_EQ(muted[i].reg, all[i].reg);
            ASSERT_EQ(muted[i].sample, all[i].sample);
            std::uint8_t cleared = 0;
            const int ch = all[i].reg - 0xB0;
            if (ch >= 0 && ch < 9 && std::ranges::find(c.silent, ch) != c.silent.end()) cleared = keyOn;
            if (all[i].reg == 0xBD) cleared = drums;
            keyedSilent |= (all[i].value & cleared) != 0;
            EXPECT_EQ(muted[i].value, all[i].value & ~cleared) << "write " << i << " to " << int(all[i].reg);
        }
        EXPECT_TRUE(keyedSilent) << "the song keys a silenced channel on";
    }
    for (const char* bad : {"9", "2-1", "", "0,,1", "0 1"}) {
        const Result r = Render(path, "@/x.vgm", {"--mute", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_TRUE(r.err.starts_with("hsctool: --mute: expected channels 0-8")) << r.err;
    }
}

TEST_F(HsctoolChipFiles, AGivenLengthOrAFadeHasNoLoop) {
    for (const std::vector<std::string>& more : {std::vector<std::string>{"--seconds", "2"}, {"--fade-at", "1"}}) {
        ASSERT_EQ(Render(kBuiltIn, "@/part.vgm", more).status, 0) << more[0];
        const test_support::VgmFile vgm = test_support::ReadVgm(*dir_ / "part.vgm");
        EXPECT_FALSE(vgm.loopOffset) << more[0];
        EXPECT_EQ(vgm.loopSamples, 0u);
        ASSERT_EQ(Render(kBuiltIn, "@/part.dro", more).status, 0) << more[0];
        const test_support::DroCapture dro = test_support::ReadDro(*dir_ / "part.dro");
        if (more[0] == "--seconds") {
            EXPECT_EQ(vgm.totalSamples, 2u * 44100);
            EXPECT_EQ(dro.milliseconds, 2000u);
            // The writes up to 2 s, as traced: ticks 0-36 (tick 37 falls at 2.032 s).
            std::vector<Writes> trace(trace_.begin(), trace_.begin() + 37);
            ExpectTheTrace(trace, Timeline(vgm), TickSample);
            ExpectTheTrace(trace, Timeline(dro), TickMillisecond);
        } else {
            // Until the fade's 63 ticks have run, and a little for the last release.
            EXPECT_NEAR(vgm.totalSamples / 44100.0, 1 + 63 * 65536 / 1193182.0 + 0.25, 0.001);
            EXPECT_NEAR(dro.milliseconds / 1000.0, vgm.totalSamples / 44100.0, 0.001);
        }
    }
}

}  // namespace
}  // namespace music_test
