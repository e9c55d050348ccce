// INTRO.EXE in DOSBox: its ways out (a key, Ctrl-Break, Ctrl-C, a run-time
// error), what each leaves behind, and the music player's banner line.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sstream>

#include "tests/dos/dos_test_support.h"
#include "tests/dos/dosbox_window.h"
#include "tests/dos/frame_compare.h"

namespace dostest {
namespace {

constexpr char kBanner[] = "- HSC module player 1.0: OPL2 at 388h, timer tick 1Ch";

// Ticks after start-up at which TICKS.COM presses its key: the first fade
// takes 64 display frames (0.91 s), so at 30 ticks (1.65 s) the bars run.
constexpr int kTicksIntoTheBars = 30;

// Runs the batch headless and waits for DOSBox to end.
::testing::AssertionResult RunHeadless(DosBox& dosbox) {
    dosbox.Start();
    if (dosbox.WaitForExit(kRunTimeout)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "DOSBox did not end: the program under test hangs\n" << dosbox.Log();
}

TEST(IntroExe, KeyWaitingAtStartEndsTheBarsAndExitsWithZero) {
    DosBoxSetup setup;
    setup.programs = {IntroExe(), Helper("KEY.COM"), Helper("KEYS.COM"), Helper("VEC1C.COM")};
    // Two keys typed ahead: the bars take the first, the second is left for DOS.
    setup.batch = {"VEC1C > BEFORE.TXT", "KEY ab"};
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    Append(setup.batch, RunAndRecordExitCode("KEYS", "KEYS.TXT"));
    setup.batch.push_back("VEC1C > AFTER.TXT");
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    ASSERT_TRUE(RunHeadless(dosbox));

    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 0);
    EXPECT_EQ(RecordedExitCode(dosbox, "KEYS.TXT"), 1) << "keys left in the buffer after the intro";
    const auto before = dosbox.DriveFile("BEFORE.TXT");
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(dosbox.DriveFile("AFTER.TXT"), before) << "the timer tick vector (1Ch) after the run";
}

// The text page as SNAP.COM found it when the intro first set the cursor
// shape, right before its first fade: 25 rows of characters and attributes,
// and the cursor.
struct TextPageCopy {
    std::string characters[kRows];
    std::string attributes[kRows];
    int cursorColumn = 0;
    int cursorRow = 0;
};

TextPageCopy ReadPageCopy(const std::string& bytes) {
    TextPageCopy page;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            page.characters[row] += bytes[2 * (row * kColumns + column)];
            page.attributes[row] += bytes[2 * (row * kColumns + column) + 1];
        }
    }
    page.cursorColumn = static_cast<unsigned char>(bytes[kPageBytes]);
    page.cursorRow = static_cast<unsigned char>(bytes[kPageBytes + 1]);
    return page;
}

struct BannerCase {
    const char* name;
    const char* commandTail;
    bool banner;
};

void PrintTo(const BannerCase& param, std::ostream* out) { *out << '"' << param.commandTail << '"'; }

class BannerLine : public ::testing::TestWithParam<BannerCase> {};

// The banner is on the DOS screen only until the first fade has taken it
// away and the mode set has cleared it. SNAP.COM copies the text page when
// the intro hides the cursor before that fade: every character and
// attribute exactly, with no screenshot timing and no display.
TEST_P(BannerLine, StandsAtTheCursorBeforeTheFadeWhenTheLastWordIsTheSwitch) {
    const BannerCase& param = GetParam();
    DosBoxSetup setup;
    setup.programs = {IntroExe(), Helper("KEY.COM"), Helper("SNAP.COM"), Helper("PAGE.COM")};
    // cls: the cursor at the top left in colour 07h, the rest of the screen blank.
    setup.batch = {"cls", "SNAP", "KEY x"};
    Append(setup.batch, RunAndRecordExitCode(std::string("INTRO.EXE ") + param.commandTail, "EXIT.TXT"));
    setup.batch.push_back("PAGE > PAGE.BIN");
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    ASSERT_TRUE(RunHeadless(dosbox));

    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 0);
    const auto bytes = dosbox.DriveFile("PAGE.BIN");
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), kPageBytes + 2) << "SNAP.COM saw no cursor shape or mode set";
    const TextPageCopy page = ReadPageCopy(*bytes);

    const std::string blank(kColumns, ' ');
    std::string banner = kBanner;
    banner.resize(kColumns, ' ');
    EXPECT_EQ(page.characters[0], param.banner ? banner : blank);
    for (int row = 1; row < kRows; ++row) EXPECT_EQ(page.characters[row], blank) << "row " << row + 1;
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(page.attributes[row], std::string(kColumns, '\x07')) << "attributes of row " << row + 1;
    }
    // The line ends with a line end: the cursor moves to the next row.
    EXPECT_EQ(page.cursorColumn, 0);
    EXPECT_EQ(page.cursorRow, param.banner ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(CommandTails, BannerLine,
                         ::testing::Values(BannerCase{"SwitchAlone", "/#", true},
                                           BannerCase{"SwitchAfterOtherWords", "MUSIC ON /#", true},
                                           BannerCase{"SwitchFollowedByAWord", "/# MORE", false},
                                           BannerCase{"SwitchWithMoreCharacters", "/#X", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntroExe, CtrlBreakDuringTheBarsExitsWith255AndGivesTheTickVectorBack) {
    DosBoxSetup setup;
    setup.programs = {IntroExe(), Helper("TICKS.COM"), Helper("VEC1C.COM")};
    // TICKS.COM does at its tick what the keyboard BIOS does for Ctrl-Break:
    // xdotool cannot deliver Ctrl-Break to DOSBox 0.74.
    setup.batch = {"VEC1C > BEFORE.TXT", "TICKS " + std::to_string(kTicksIntoTheBars) + " B"};
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    setup.batch.push_back("VEC1C > AFTER.TXT");
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    ASSERT_TRUE(RunHeadless(dosbox));

    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 255);
    const auto before = dosbox.DriveFile("BEFORE.TXT");
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(dosbox.DriveFile("AFTER.TXT"), before) << "the timer tick vector (1Ch) after the run";
}

TEST(IntroExe, CtrlCFromTheKeyboardDuringTheBarsExitsWith255) {
    DosBoxSetup setup;
    setup.programs = {IntroExe(), Helper("VEC1C.COM")};
    // cls: the DOSBox banner's colours would pass for bars while they fade.
    setup.batch = {"cls", "VEC1C > BEFORE.TXT"};
    Append(setup.batch, RunAndRecordExitCode("INTRO.EXE", "EXIT.TXT"));
    setup.batch.push_back("VEC1C > AFTER.TXT");
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    DosBoxWindow window(dosbox);

    // With no key the bars run on: Ctrl+C goes in once a screenshot shows them.
    bool bars = false;
    for (int attempt = 0; attempt < 50 && !bars; ++attempt) {
        const auto shot = window.Screenshot();
        ASSERT_TRUE(shot.has_value()) << "DOSBox took no screenshot";
        bars = HasColour(*shot);
    }
    ASSERT_TRUE(bars) << "no screenshot showed the raster bars";
    window.Press({"ctrl", "c"});
    ASSERT_TRUE(dosbox.WaitForExit(kRunTimeout)) << "Ctrl+C did not end the intro\n" << dosbox.Log();

    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 255);
    const auto before = dosbox.DriveFile("BEFORE.TXT");
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(dosbox.DriveFile("AFTER.TXT"), before) << "the timer tick vector (1Ch) after the run";
}

// The offset of the faulting div in DIVZERO.EXE: its code starts at offset 0
// of the program's segment, so the ELF address is that offset.
std::uint16_t FaultingDivOffset() {
    const std::string symbols = test_support::OutputOf({.argv = {QVN_NM, QVN_DIVZERO_ELF}, .timeout = Milliseconds(10000)});
    std::istringstream lines(symbols);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned address = 0;
        char type = 0;
        char name[64] = {};
        if (std::sscanf(line.c_str(), "%x %c %63s", &address, &type, name) == 3 &&
            std::string(name) == "faulting_div") {
            return static_cast<std::uint16_t>(address);
        }
    }
    throw std::runtime_error("no faulting_div in " QVN_DIVZERO_ELF);
}

TEST(RunTimeError, DivideByZeroPrintsError200AtTheFaultingDivAndExitsWith200) {
    DosBoxSetup setup;
    setup.programs = {QVN_DIVZERO_EXE};
    setup.batch = RunAndRecordExitCode("DIVZERO.EXE > OUT.TXT", "EXIT.TXT");
    DosBox dosbox(setup);
    KeepOnFailure keep(dosbox);
    ASSERT_TRUE(RunHeadless(dosbox));

    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error 200 at 0000:%04X.\r\n", FaultingDivOffset());
    EXPECT_EQ(RecordedExitCode(dosbox, "EXIT.TXT"), 200);
    EXPECT_EQ(dosbox.DriveFile("OUT.TXT"), std::string(expected));
}

}  // namespace
}  // namespace dostest
