// Headless runs of the whole intro through the built program: how it ends,
// what the machine looks like afterwards, and the files it records. Each run
// takes host seconds, so one run per way out feeds all checks of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

#include "tests/app_process.h"

namespace {

using app_test::Field;
using app_test::ReadFile;
using app_test::Result;
using app_test::RunIntro;
using app_test::ScratchDir;

constexpr double kSampleRate = 49716;
constexpr double kFrameSeconds = 1.0 / 70;

double Number(const std::string& json, const std::string& name) {
    const auto text = Field(json, name);
    return text ? std::stod(*text) : std::nan("");
}

// Every field that tells the machine was handed back as DOS expects it:
// after the normal end and after an early one alike.
void ExpectCleanMachine(const std::string& json) {
    for (const char* name : {"vectors_restored", "opl_silent", "interrupts_enabled", "palette_default",
                             "cursor_visible", "text_mode"}) {
        EXPECT_EQ(Field(json, name), "true") << name << " in\n" << json;
    }
}

// The normal end: a key at second 2 ends the raster bars; every output on.
class IntroRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScratchDir>("full");
        result_ = RunIntro(*dir_, {"--headless", "--key", "2", "--record", *dir_ / "rec", "--opl-log",
                                   *dir_ / "opl.txt", "--snapshot", std::string("3=").append(*dir_ / "bars.png"), "--summary",
                                   *dir_ / "rec/summary.json"});  // inside the directory the run makes
        summary_ = ReadFile(dir_->Path() / "rec" / "summary.json");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static inline std::unique_ptr<ScratchDir> dir_;
    static inline Result result_;
    static inline std::string summary_;
};

TEST_F(IntroRun, EndsWithExitCode0AndTheScreenAsDosHadIt) {
    EXPECT_EQ(result_.status, 0) << result_.err;
    EXPECT_EQ(Field(summary_, "exit_code"), "0");
    ExpectCleanMachine(summary_);
    EXPECT_EQ(Field(summary_, "keys_left"), "0");
    // Bars end at 2 s; wipe, credit line and fades take some ten seconds more.
    EXPECT_GT(Number(summary_, "virtual_seconds"), 6.0);
    EXPECT_LT(Number(summary_, "virtual_seconds"), 30.0);
    EXPECT_NEAR(Number(summary_, "frames") * kFrameSeconds, Number(summary_, "virtual_seconds"), 0.05);
    EXPECT_NEAR(Number(summary_, "ticks") * 0.0549254, Number(summary_, "virtual_seconds"), 0.2);
}

TEST_F(IntroRun, RecordsTheWholeRunAsMono16BitWav) {
    const std::string wav = ReadFile(dir_->Path() / "rec" / "audio.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(app_test::Little(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(app_test::Little(wav, 20, 2), 1u);  // PCM
    EXPECT_EQ(app_test::Little(wav, 22, 2), 1u);  // mono
    EXPECT_EQ(app_test::Little(wav, 24, 4), 49716u);
    EXPECT_EQ(app_test::Little(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    const auto samples = app_test::Little(wav, 40, 4) / 2;
    EXPECT_EQ(wav.size(), 44 + 2 * std::size_t{samples});
    EXPECT_NEAR(samples, Number(summary_, "virtual_seconds") * kSampleRate, kSampleRate * kFrameSeconds);

    // The music is heard: not every sample is zero.
    bool sound = false;
    for (std::size_t i = 44; i + 1 < wav.size() && !sound; i += 2) sound = wav[i] != 0 || wav[i + 1] != 0;
    EXPECT_TRUE(sound);
}

TEST_F(IntroRun, WritesTheContactSheetAndTheSnapshot) {
    const auto sheet = app_test::ReadPngSize(dir_->Path() / "rec" / "contact.png");
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->width, 6 * 180 + 7 * 2u);  // six tiles a row with gaps
    EXPECT_GE(sheet->height, 2 * 100u);

    const auto snapshot = app_test::ReadPngSize(dir_->Path() / "bars.png");
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->width, 720u);
    EXPECT_EQ(snapshot->height, 400u);
}

TEST_F(IntroRun, LogsEveryOplWriteWithTimeRegisterAndValue) {
    std::istringstream log(ReadFile(dir_->Path() / "opl.txt"));
    const std::regex line("([0-9]+\\.[0-9]{6}) ([0-9A-F]{2}) ([0-9A-F]{2})");
    std::string text;
    int lines = 0;
    double last = 0;
    bool keyedOn = false;
    while (std::getline(log, text)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << "line " << lines + 1 << ": " << text;
        const double at = std::stod(match[1].str());
        EXPECT_GE(at, last) << "line " << lines + 1;
        last = at;
        // A note is keyed on: register B0h-B8h with bit 5 set.
        const int reg = std::stoi(match[2].str(), nullptr, 16);
        const int value = std::stoi(match[3].str(), nullptr, 16);
        keyedOn = keyedOn || (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20) != 0);
        ++lines;
    }
    EXPECT_GT(lines, 100);
    EXPECT_TRUE(keyedOn);
    EXPECT_LE(last, Number(summary_, "virtual_seconds"));
}

TEST(IntroCtrlBreak, DuringTheBarsOrAtStartUpEndsWith255AndHandsTheMachineBack) {
    const struct {
        const char* at;
        double endsBefore;  // virtual seconds
    } cases[] = {
        {"3", 3.2},  // in the bars: at once
        {"0", 1.0},  // before the console's handler: when the bars read its key word, after the first fade
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--ctrl-break ") + c.at);
        const ScratchDir dir("break");
        const auto result = RunIntro(dir, {"--headless", "--ctrl-break", c.at, "--summary", dir / "summary.json"});
        const std::string summary = ReadFile(dir.Path() / "summary.json");
        EXPECT_EQ(result.status, 255) << result.err;
        EXPECT_EQ(Field(summary, "exit_code"), "255");
        ExpectCleanMachine(summary);
        EXPECT_LT(Number(summary, "virtual_seconds"), c.endsBefore);
    }
}

TEST(IntroHeadless, WithoutScriptedInputPressesSpaceAtSecond10) {
    const ScratchDir dir("auto");
    const auto result = RunIntro(dir, {"--headless", "--summary", dir / "summary.json"});
    const std::string summary = ReadFile(dir.Path() / "summary.json");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("space at virtual second 10"), std::string::npos) << result.err;
    EXPECT_EQ(Field(summary, "keys_left"), "0");
    EXPECT_GT(Number(summary, "virtual_seconds"), 10.0);
}

TEST(IntroRecord, WritesEveryFrameOnRequest) {
    const ScratchDir dir("frames");
    const auto result = RunIntro(dir, {"--headless", "--max-seconds", "0.5", "--record", dir / "rec", "--frames",
                                       "--summary", dir / "summary.json"});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos) << "no progress line off a terminal: " << result.err;
    const auto frames = static_cast<int>(Number(ReadFile(dir.Path() / "summary.json"), "frames"));
    int files = 0;
    for (const auto& entry : app_test::fs::directory_iterator(dir.Path() / "rec")) {
        files += entry.path().filename().string().starts_with("frame_") ? 1 : 0;
    }
    EXPECT_EQ(files, frames);
    const auto first = app_test::ReadPngSize(dir.Path() / "rec" / "frame_000000.png");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->width, 720u);
    char last[32];
    std::snprintf(last, sizeof last, "frame_%06d.png", frames - 1);
    EXPECT_TRUE(app_test::fs::exists(dir.Path() / "rec" / last));
}

TEST(IntroRecord, ShowsItsProgressOnATerminal) {
    const ScratchDir dir("frames_terminal");
    const auto result = app_test::RunOnTerminal(dir, app_test::kIntro,
                                                {"--headless", "--max-seconds", "0.3", "--record", "rec", "--frames"});
    EXPECT_EQ(result.status, 3) << result.out;
    EXPECT_NE(result.out.find("\rintro: virtual second 0.0 of at most 0.3, frame 1\x1b[K"), std::string::npos)
        << result.out;
    // Taken away before the notes at the end.
    EXPECT_NE(result.out.find("\r\x1b[K\rintro: the run had not ended"), std::string::npos) << result.out;
}

TEST(IntroTimeLimit, StopsARunThatHasNotEndedWithStatus3) {
    // No scripted input: headless presses space at second 10, after the limit.
    const ScratchDir dir("limit");
    const auto result = RunIntro(dir, {"--headless", "--max-seconds", "2", "--summary", dir / "summary.json"});
    const std::string summary = ReadFile(dir.Path() / "summary.json");
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("space at virtual second 10"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--max-seconds"), std::string::npos) << result.err;
    EXPECT_EQ(Field(summary, "outcome"), "\"timed_out\"");
    EXPECT_EQ(Field(summary, "exit_code"), "null");
    EXPECT_NEAR(Number(summary, "virtual_seconds"), 2.0, 0.05);
}

}  // namespace
