// The command line of `intro`: usage errors are reported with the option at
// fault, exit status 2, and nothing runs.
#include <gtest/gtest.h>

#include <regex>

#include "tests/app_process.h"

namespace {

using app_test::RunIntro;
using app_test::ScratchDir;

// One wrong command line. The args go after the fixed options of the test, and the text in named
// must occur word for word in the error output.
struct BadCommandLine {
    std::vector<std::string> args;
    std::string named;  // what the message must name
};

class UsageError : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(UsageError, ExitsWithStatus2NamingTheOptionAndRunsNothing) {
    const ScratchDir dir("usage");
    // The summary file is the witness: a run would write it, so its absence shows that the program
    // stopped at the command line.
    const std::string summary = dir / "summary.json";
    // The fixed options come first because a case may hold --, after which the words belong to the
    // intro's own command line. Having --headless in front is also what makes window options such
    // as --mute wrong.
    std::vector<std::string> args = {"--headless", "--summary", summary};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());

    const auto result = RunIntro(dir, args);

    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
    EXPECT_FALSE(app_test::fs::exists(summary)) << "a run took place";
}

// Where the expected text is just the option, the case checks which one is blamed; the longer
// texts also pin the reason. A snapshot at second 5 is refused with --max-seconds 5, so the limit
// itself is already too late. The last two cases count the characters of the command tail: 126 in
// one word, and 60 + 1 + 65 = 126 in two, as the blank between them counts.
INSTANTIATE_TEST_SUITE_P(
    Intro, UsageError,
    ::testing::Values(BadCommandLine{{"--loud"}, "--loud"},
                      BadCommandLine{{"-x"}, "-x"},
                      BadCommandLine{{"--scale"}, "--scale"},
                      BadCommandLine{{"--scale", "0"}, "--scale"},
                      BadCommandLine{{"--scale", "2x"}, "--scale"},
                      BadCommandLine{{"--key", "soon"}, "--key"},
                      BadCommandLine{{"--key", "-1"}, "--key"},
                      BadCommandLine{{"--key", "2:hyper"}, "--key"},
                      BadCommandLine{{"--key", "2:f13"}, "--key"},
                      BadCommandLine{{"--key=nan"}, "--key"},
                      BadCommandLine{{"--ctrl-break", "1e3"}, "--ctrl-break"},
                      BadCommandLine{{"--max-seconds", "0"}, "--max-seconds"},
                      BadCommandLine{{"--snapshot", "3"}, "--snapshot"},
                      BadCommandLine{{"--snapshot", "x=a.png"}, "--snapshot"},
                      BadCommandLine{{"--opl", "loud"}, "--opl"},
                      BadCommandLine{{"--mute=yes"}, "--mute"},
                      BadCommandLine{{"--frames"}, "--frames"},
                      BadCommandLine{{"--opl-log", "/nonexistent-dir/log.txt"}, "--opl-log"},
                      BadCommandLine{{"--snapshot", "3=bars.jpg"}, "--snapshot"},
                      BadCommandLine{{"--snapshot", "3=png"}, "--snapshot"},
                      // Window options with --headless (given first by the test).
                      BadCommandLine{{"--scale", "2"}, "--scale"},
                      BadCommandLine{{"--mute"}, "--mute"},
                      BadCommandLine{{"--window"}, "--window"},
                      BadCommandLine{{"--aspect", "4:3"}, "--aspect"},
                      BadCommandLine{{"--aspect", "5:4"}, "--aspect"},
                      // Scripted input the time limit would cut off.
                      BadCommandLine{{"--key", "300"}, "--key"},
                      BadCommandLine{{"--max-seconds", "5", "--ctrl-break", "5.5"}, "--ctrl-break"},
                      BadCommandLine{{"--video", "run.avi"}, "--video"},
                      BadCommandLine{{"--video-fps", "60"}, "--video-fps"},
                      BadCommandLine{{"--video", "run.mp4", "--video-fps", "50"}, "--video-fps"},
                      BadCommandLine{{"--max-seconds", "5", "--snapshot", "5=late.png"},
                                     "--snapshot: at second 5, but the run stops at --max-seconds 5"},
                      BadCommandLine{{"--snapshot", "300=late.png"}, "--snapshot: at second 300"},
                      BadCommandLine{{"--opl-log", "-", "--snapshot", "1=-"}, "standard output"},
                      BadCommandLine{{"/#", "x"},
                                     "/#: not an option; words for INTRO.EXE's command line go after --: intro -- /# x"},
                      BadCommandLine{{"--", std::string(126, 'w')}, "are 126 characters"},
                      BadCommandLine{{"--", std::string(60, 'w'), std::string(65, 'w')}, "DOS holds at most 125"}));

TEST(IntroCommandLine, HelpVersionAndKeyListGoToStandardOutputAndExit0) {
    const ScratchDir dir("help");
    for (const char* help : {"--help", "-h"}) {
        const auto result = RunIntro(dir, {help});
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out.starts_with("usage: intro")) << help;
        EXPECT_NE(result.out.find("--snapshot"), std::string::npos);
    }
    const auto version = RunIntro(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("intro 1.0")) << version.out;
    EXPECT_NE(version.out.find("nuked"), std::string::npos);
    EXPECT_NE(version.out.find("fast"), std::string::npos);
    const auto keys = RunIntro(dir, {"--list-keys"});
    EXPECT_EQ(keys.status, 0);
    // The newlines on both sides make this a whole line of the table, so the column widths are
    // checked along with the codes.
    EXPECT_NE(keys.out.find("\nf1         3B     3B00   5400   5E00   6800\n"), std::string::npos) << keys.out;
}

// Output is commonly buffered, so a failed write may show only when the buffer is flushed; the
// exit status has to wait for that. Three options against two broken outputs make six runs.
TEST(IntroCommandLine, HelpVersionAndKeyListFailWithTheReasonWhenStandardOutputFails) {
    const ScratchDir dir("help_failed");
    // Linux fails every write to /dev/full as if the disk were full, while a closed stream has no
    // valid descriptor to write to. The reason is the system's own text for each error.
    const struct {
        app_test::Output out;
        const char* reason;
    } outputs[] = {{app_test::Output::ToFile("/dev/full"), "No space left on device"},
                   {app_test::Output::ClosedStream(), "Bad file descriptor"}};
    for (const char* option : {"--help", "--version", "--list-keys"}) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(option) + ", " + output.reason);
            // Only standard output is replaced. Standard error is still captured and must hold
            // this one line and nothing else.
            const auto result = RunIntro(dir, {option}, {.out = output.out});
            EXPECT_EQ(result.status, 4);
            EXPECT_EQ(result.err, std::string("intro: cannot write standard output: ") + output.reason + "\n");
        }
    }
}

// The accepted side of the limit whose refused side is in the table above: 60 + 1 + 64 = 125
// characters pass, one more does not.
TEST(IntroCommandLine, TheCommandTailTakesTheWordsTheHelpAllows) {
    const ScratchDir dir("tail");
    const auto help = RunIntro(dir, {"--help"});
    // The line break is part of the text looked for, so wrapping the help differently fails here.
    ASSERT_NE(help.out.find("at most 125 characters, the\nblanks between them counted"), std::string::npos)
        << help.out;
    // 125 characters in two words: the longest DOS holds, with the blank before them.
    const auto result = RunIntro(dir, {"--headless", "--ctrl-break", "0.5", "--summary", dir / "summary.json", "--",
                                       std::string(60, 'w'), std::string(64, 'w')});
    // 255 is the end by Ctrl-Break at half a second, so the words were accepted and the run began;
    // refused words would give 2.
    EXPECT_EQ(result.status, 255) << result.err;
}

// Three runs share one environment without a reachable display. RunIntro takes its Launch by
// value, so no run changes it for the next.
TEST(IntroDisplay, ADisplayThatIsNotThereMeansHeadlessOrAFailureWithWindow) {
    const ScratchDir dir("display");
    // An X display nobody runs, and no Wayland.
    const app_test::Launch noDisplay{.environment = {"DISPLAY=:7913"}, .unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}};
    // Without --headless the --scale is valid, and the fallback drops it with a note; beside an
    // explicit --headless it is a usage error. The key at second 1 lets the run reach its normal
    // end.
    const auto fallback = RunIntro(dir, {"--key", "1", "--scale", "2", "--summary", dir / "summary.json"}, noDisplay);
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_NE(fallback.err.find("intro: no display (DISPLAY=:7913 cannot be reached"), std::string::npos) << fallback.err;
    EXPECT_NE(fallback.err.find("running headless, without the window's --scale"), std::string::npos) << fallback.err;
    EXPECT_NE(fallback.err.find("exit code 0 after"), std::string::npos) << "ran headless: " << fallback.err;
    // The summary gives this run something to write, so the hint checked in the next run must not
    // appear.
    EXPECT_EQ(fallback.err.find("writes nothing"), std::string::npos) << "the run writes a summary: " << fallback.err;

    // Headless with no output at all: said once, with the options that give one.
    const auto nothing = RunIntro(dir, {"--key", "1"}, noDisplay);
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    const std::string hint = "intro: a headless run shows nothing and writes nothing it is not asked for: "
                             "--video FILE films it, --record DIR keeps its frames and sound, "
                             "--window asks for a window or nothing\n";
    const auto at = nothing.err.find(hint);
    EXPECT_NE(at, std::string::npos) << nothing.err;
    // The second search starts one past the first hit. Had there been no hit, at + 1 wraps round
    // to 0 and finds nothing again, so only the check above fails.
    EXPECT_EQ(nothing.err.find(hint, at + 1), std::string::npos) << "said once: " << nothing.err;

    // Asking for a window rules out the fallback: the same missing display now ends with status 2
    // before anything runs.
    const auto window = RunIntro(dir, {"--window", "--key", "1", "--summary", dir / "window.json"}, noDisplay);
    EXPECT_EQ(window.status, 2) << window.err;
    EXPECT_NE(window.err.find("intro: --window: cannot open a window: DISPLAY=:7913 cannot be reached"),
              std::string::npos)
        << window.err;
    EXPECT_FALSE(app_test::fs::exists(dir.Path() / "window.json")) << "nothing ran";
}

TEST(IntroCommandLine, MinusIsStandardOutput) {
    const ScratchDir dir("stdout");
    const auto summary = RunIntro(dir, {"--headless", "--key", "1", "--summary", "-"});
    EXPECT_EQ(summary.status, 0) << summary.err;
    // The JSON has to be the very first output, since a note printed ahead of the brace would
    // spoil it for a program reading it.
    EXPECT_TRUE(summary.out.starts_with("{\n  \"outcome\": \"exited\"")) << summary.out;
    // The scratch directory is the program's working directory, so taking - for a file name would
    // leave a file called that here.
    EXPECT_FALSE(app_test::fs::exists(dir.Path() / "-"));

    const auto log = RunIntro(dir, {"--headless", "--ctrl-break", "1", "--opl-log", "-"});
    EXPECT_EQ(log.status, 255) << log.err;
    // The log's first write falls within virtual second 0, hence the leading 0 before the six
    // decimals. Cutting the output to 80 characters keeps a failure message short.
    EXPECT_TRUE(std::regex_search(log.out, std::regex("^0\\.[0-9]{6} [0-9A-F]{2} [0-9A-F]{2}\n"))) << log.out.substr(0, 80);
}

}  // namespace
