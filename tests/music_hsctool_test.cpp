// hsctool on files: modules it refuses, usage errors, and the trace and
// render outputs of a small module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include "tests/music_fixture.h"
#include "tests/support/process.h"

namespace music_test {
namespace {

namespace fs = std::filesystem;

// Runs the built hsctool as a child process and judges it by exit status, standard output, error
// text and the files it writes. Each test works in its own scratch directory, passes paths on the
// command line and compares the outcome with fixed text, with the player run in-process, or with
// files the build made. Status 1 stands for a file the tool refuses and 2 for a wrong command
// line.
const fs::path kHsctool = QVN_BINARY_DIR "/app/hsctool";

using test_support::Result;

class Hsctool : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep runs side by side from sharing a directory. The
        // same pair can come back after an aborted run, so leftovers are removed before the
        // directory is made.
        dir_ = fs::temp_directory_path() /
               ("music_hsctool_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path goes to a child process that reads the file.
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static Result Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {kHsctool.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return test_support::Run({.argv = argv});
    }

private:
    fs::path dir_;
};

std::vector<std::uint8_t> Bytes(Module module) { return module.Bytes(); }

TEST_F(Hsctool, RefusesFilesThatAreNotPlayableModules) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // 59189 bytes is two more than the 1587 bytes of instruments and order list plus 50 patterns
    // of 1152 bytes, 59187.
    std::vector<std::uint8_t> tooLong(59189, 0);
    tooLong[hsc::kOrderOffset] = 0xFF;
    // 1586 bytes end one short of the order list. 83h in the order goes to position 3, which names
    // pattern 7 of a one-pattern file. Effect D2h goes to position 3, one past its digit, and
    // finds pattern 4 of two. 81h and 80h send positions 0 and 1 to each other without reaching a
    // pattern.
    const Case cases[] = {
        {"empty", {}},
        {"short of the order list", std::vector<std::uint8_t>(1586, 0xFF)},
        {"too long", tooLong},
        {"pattern beyond the file", Bytes(Module(1).Order({0, 1, 0xFF}))},
        {"no pattern at all", Bytes(Module(0).Order({0, 0xFF}))},
        {"order jump to a missing pattern", Bytes(Module(1).Order({0, 0x83, 0xFF, 7, 0xFF}))},
        {"position jump to a missing pattern", Bytes(Module(2).Order({0, 1, 0xFF, 4}).Cell(0, 3, 2, 0, 0xD2))},
        {"jumps only", Bytes(Module(1).Order({0x81, 0x80, 0xFF}))},
        {"end mark first", Bytes(Module(1).Order({0xFF}))},
    };
    for (const Case& c : cases) {
        const std::string file = Save("bad.hsc", c.bytes);
        // The three commands must refuse alike and before any output, so a reader of standard
        // output does not get half a result.
        for (const char* command : {"info", "trace", "dump"}) {
            const Result r = Run({command, file});
            EXPECT_EQ(r.status, 1) << c.what << ", " << command;
            EXPECT_NE(r.err.find("not an HSC module"), std::string::npos) << c.what << ": " << r.err;
            EXPECT_TRUE(r.out.empty()) << c.what;
        }
    }
    EXPECT_EQ(Run({"info", Path("missing.hsc")}).status, 1);
}

TEST_F(Hsctool, AcceptsWhatTheSongCannotReach) {
    // Pattern 5 stands after the end mark; pattern 3 after a break that is never passed.
    Module module(2);
    // Row 0 of pattern 1 breaks to position 2, the end mark, which leads back to position 0. The
    // D2h on row 1 would go to position 3 and its missing pattern 5, but it is not played, so the
    // module passes.
    module.Order({0, 1, 0xFF, 5}).Cell(1, 0, 0, 0, 0x01).Cell(1, 1, 0, 0, 0xD2);
    const Result r = Run({"info", Save("ok.hsc", module.Bytes())});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("song path (position:pattern): 0:0 1:1, then on from position 0"), std::string::npos)
        << r.out;
}

TEST_F(Hsctool, UsageErrorsExitWith2InOneLineNamingWhatIsWrong) {
    const std::string file = Save("ok.hsc", Module().Bytes());
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no command"},
        {{"plya", file}, "plya: unknown command"},
        {{"info"}, "info: takes FILE.hsc, got 0 file arguments"},
        {{"info", file, file}, "info: takes FILE.hsc, got 2 file arguments"},
        {{"render", file}, "render: takes FILE.hsc OUT, got 1 file argument"},
        {{"trace", file, "--ticks", "x"}, "--ticks: expected a whole number"},
        {{"render", file, "o.wav", "--opl", "slow"}, "--opl: expected nuked or fast"},
        {{"render", file, "o.wav", "--seconds", "-1"}, "--seconds: expected a number above 0"},
        {{"render", file, "o.wav", "--fade-at=soon"}, "--fade-at: expected seconds"},
        {{"info", file, "--ticks", "3"}, "--ticks: not taken by info"},
        {{"play", file, "--ticks", "3"}, "--ticks: not taken by play"},
        {{"trace", file, "--bogus"}, "--bogus: unknown option"},
        {{"trace", file, "-x"}, "-x: unknown option"},
        {{"trace", file, "--ticks"}, "--ticks: needs a value"},
    };
    // Every message keeps one shape: the program name, what is wrong, the pointer to the help and
    // a single newline.
    for (const auto& [args, named] : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << "'" << test_support::CommandLine(args) << "'";
        EXPECT_TRUE(r.err.starts_with("hsctool: " + named)) << r.err;
        EXPECT_TRUE(r.err.ends_with(" (see hsctool --help)\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    for (const char* help : {"--help", "-h"}) {
        const Result r = Run({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("render FILE.hsc OUT "), std::string::npos);
        EXPECT_NE(r.out.find("play FILE.hsc"), std::string::npos);
    }
    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("hsctool 1.0")) << version.out;
    EXPECT_NE(version.out.find("nuked"), std::string::npos);
    EXPECT_NE(version.out.find("fast"), std::string::npos);
}

TEST_F(Hsctool, TracePrintsTheWritesOfEachTickAsTheComponentMakesThem) {
    Module module;
    // Fine tune 20h adds 2 to C-4's 16Bh, so row 0 writes A0 6D. Effect 12h on row 1 slides up 2
    // more to 16Fh, so tick 3 writes A0 6F. Ticks 2 and 4 stay empty because the starting speed is
    // 2.
    module.Instrument(0, {0x21, 0x31, 0x10, 0x48, 0xF5, 0xF4, 0x33, 0x24, 0x06, 0, 0, 0x20})
        .Cell(0, 0, 0, Module::Note(4, 0))
        .Cell(0, 1, 0, 0, 0x12);
    const Result r = Run({"trace", Save("m.hsc", module.Bytes()), "--ticks", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The in-process player gives the expected text, and the literal below pins a part of it, so
    // an error shared by both sides could still show.
    const auto expected = Rig().Play(module, 4);
    std::ostringstream text;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        text << "tick " << k << "\n";
        for (W w : expected[k]) text << w << "\n";
    }
    EXPECT_EQ(r.out, text.str());
    EXPECT_NE(r.out.find("tick 1\nB0 00\nA0 6D\nB0 31\ntick 2\ntick 3\nA0 6F\nB0 31\ntick 4\n"), std::string::npos);
}

TEST_F(Hsctool, DumpOfTheBuiltInModuleBuildsBackToTheSameBytes) {
    const std::string builtIn = QVN_BINARY_DIR "/assets/music_module.hsc";
    const Result dump = Run({"dump", builtIn});
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::ofstream(Path("music.score")) << dump.out;
    const Result build = Run({"build", Path("music.score"), Path("again.hsc")});
    ASSERT_EQ(build.status, 0) << build.err;
    const std::string original = Read(builtIn);
    // 1587 bytes before the patterns and 16 patterns of 1152 give 20019. Read returns an empty
    // string for a missing file, so this also rules out two empty strings comparing equal.
    EXPECT_EQ(original.size(), 20019u);
    EXPECT_TRUE(Read(Path("again.hsc")) == original);
}

// The build makes the built-in module and its description with a tool of
// its own (module_build); hsctool makes the same of the same score.
TEST_F(Hsctool, BuildAndInfoOfTheScoreAreTheBuiltInModuleAndItsDescription) {
    const Result build = Run({"build", QVN_SOURCE_DIR "/assets/music.score", Path("music.hsc")});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(Read(Path("music.hsc")) == Read(QVN_BINARY_DIR "/assets/music_module.hsc"));
    const Result info = Run({"info", Path("music.hsc")});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, Read(QVN_BINARY_DIR "/assets/music_module.txt"));
}

TEST_F(Hsctool, RenderWritesMonoWavOfTheRequestedLength) {
    Module module;
    module.Instrument(0, {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0, 0, 0})
        .Cell(0, 0, 0, Module::Note(4, 9));
    const std::string wav = Path("m.wav");
    const Result r = Run({"render", Save("m.hsc", module.Bytes()), wav, "--seconds", "0.5", "--opl", "fast"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = Read(wav);
    // Half a second at 49716 Hz is 24858 samples of two bytes, after the 44 byte WAV header.
    ASSERT_EQ(bytes.size(), 44u + 2u * 24858u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // Little-endian read. The casts to uint8_t keep a negative char from spreading its sign bits
    // over the upper byte.
    auto u16 = [&](std::size_t at) { return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8; };
    EXPECT_EQ(u16(22), 1) << "mono";
    EXPECT_EQ(u16(24) | u16(26) << 16, 49716);
    EXPECT_EQ(u16(34), 16);
    int loud = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) loud += static_cast<std::int16_t>(u16(i)) != 0;
    EXPECT_GT(loud, 1000) << "the note sounds";
}

}  // namespace
}  // namespace music_test
