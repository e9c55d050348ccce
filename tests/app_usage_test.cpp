// The command line of `intro`: usage errors are reported with the option at
// fault, exit status 2, and nothing runs.
#include <gtest/gtest.h>

#include "tests/app_process.h"

namespace {

using app_test::RunIntro;
using app_test::ScratchDir;

struct BadCommandLine {
    std::vector<std::string> args;
    std::string named;  // what the message must name
};

class UsageError : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(UsageError, ExitsWithStatus2NamingTheOptionAndRunsNothing) {
    const ScratchDir dir("usage");
    const std::string summary = dir / "summary.json";
    std::vector<std::string> args = {"--headless", "--summary", summary};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());

    const auto result = RunIntro(dir, args);

    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
    EXPECT_FALSE(app_test::fs::exists(summary)) << "a run took place";
}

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
                      BadCommandLine{{"--", std::string(126, 'w')}, "126"}));

TEST(IntroCommandLine, HelpPrintsUsageAndExits0) {
    const ScratchDir dir("help");
    const auto result = RunIntro(dir, {"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("usage: intro"), std::string::npos);
    EXPECT_NE(result.out.find("--snapshot"), std::string::npos);
}

}  // namespace
