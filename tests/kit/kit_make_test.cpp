// introkit make in the dos build: the built-in inputs give the build's own
// INTRO.EXE and page, an installed kit (no build tree, no npm) makes the
// same files, the release archive holds what was made, and the releases that
// the DOSBox and browser tests run are made: the example, and a module of
// the format's 50 patterns.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formats/hsc_layout.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/zip_reader.h"

namespace {

namespace fs = std::filesystem;
namespace hsc = formats::hsc;
using test_support::ReadFile;
using test_support::ScratchDir;

const fs::path kIntrokit = QVN_BINARY_DIR "/app/introkit";
const fs::path kReleases = QVN_KIT_RELEASES_DIR;

test_support::Result Make(const fs::path& kit, const std::vector<std::string>& args) {
    test_support::Launch launch;
    launch.argv = {kit.string(), "make"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    return test_support::Run(launch);
}

// Every file of a folder, by its path within it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    }
    return files;
}

// The build's page as a release carries it: the player, without the page
// that makes a release in the browser (the kit in WebAssembly and its
// wrapper, and the page over them).
std::map<std::string, std::string> PlayerPage() {
    std::map<std::string, std::string> files = Files(QVN_BINARY_DIR "/web");
    for (const char* name : {"introkit.js", "kit.js", "make.html", "make.js", "make.css"}) files.erase(name);
    return files;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
}

std::vector<std::string> ExampleInputs() {
    return {"--picture", QVN_SOURCE_DIR "/examples/title_picture.txt", "--credit-file",
            QVN_SOURCE_DIR "/examples/credit_line.txt", "--music", QVN_SOURCE_DIR "/examples/music.score"};
}

TEST(KitMake, TheBuiltInInputsGiveTheBuildsIntroExeAndPageByteForByte) {
    ScratchDir dir("kit_built_in");
    const test_support::Result r = Make(kIntrokit, {"-o", dir / "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string exe = ReadFile(QVN_BINARY_DIR "/dos/INTRO.EXE");
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(ReadFile(dir.Path() / "out/INTRO.EXE") == exe) << "the kit's INTRO.EXE differs from the build's";
    EXPECT_EQ(Files(dir.Path() / "out/web"), PlayerPage()) << "the page and its files";
    // The figures it prints follow the EXE: its size and what its header asks.
    EXPECT_NE(r.out.find("INTRO.EXE: " + std::to_string(exe.size() / 1000) + "," ), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("of conventional memory"), std::string::npos) << r.out;
}

// The example, made into the folder the DOSBox and browser tests take it from.
TEST(KitMake, TheExampleIsMade) {
    const fs::path out = kReleases / "example";
    fs::remove_all(out);
    std::vector<std::string> args = ExampleInputs();
    std::string name = ReadFile(QVN_SOURCE_DIR "/examples/release_name.txt");
    name.erase(name.find_last_not_of("\r\n") + 1);
    args.insert(args.end(), {"--name", name, "-o", out.string()});
    const test_support::Result r = Make(kIntrokit, args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::cout << r.out;
    EXPECT_EQ(Names(Files(out)), Names([] {
                  auto files = PlayerPage();
                  std::map<std::string, std::string> named;
                  for (const auto& [name, bytes] : files) named["web/" + name] = bytes;
                  named["INTRO.EXE"] = "";
                  return named;
              }()));
    EXPECT_TRUE(ReadFile(out / "INTRO.EXE") == ReadFile(out / "web/INTRO.EXE"));
    EXPECT_FALSE(ReadFile(out / "INTRO.EXE") == ReadFile(QVN_BINARY_DIR "/dos/INTRO.EXE"));
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(KitMake, TheReleaseArchiveHoldsTheExeTheDescriptionAndTheGroupsFile) {
    ScratchDir dir("kit_zip");
    const std::string nfo = "QVN96 \xDB\xDB\xB0 greets\r\n";
    fs::create_directories(dir.Path() / "notes");
    WriteText(dir.Path() / "notes/QVN96.NFO", nfo);
    std::vector<std::string> args = ExampleInputs();
    args.insert(args.end(), {"-o", dir / "out", "--zip", "--nfo", dir / "notes/QVN96.NFO"});
    const test_support::Result r = Make(kIntrokit, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("INTRO.ZIP: the release archive"), std::string::npos) << r.out;
    const auto entries = test_support::ReadZip(dir.Path() / "out/INTRO.ZIP");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "INTRO.EXE");
    EXPECT_TRUE(entries[0].data == ReadFile(dir.Path() / "out/INTRO.EXE")) << "the EXE the make wrote beside it";
    EXPECT_EQ(entries[1].name, "FILE_ID.DIZ");
    EXPECT_EQ(entries[1].data, "Released by Nimbus, greetings to everyone at\r\nthe Summer Gathering, 1996\r\n");
    EXPECT_EQ(entries[2].name, "QVN96.NFO") << "its own name, not its path";
    EXPECT_EQ(entries[2].data, nfo);

    // A description of the group's own, in UTF-8, goes in as code page 437.
    WriteText(dir.Path() / "file_id.txt", "QVN96 \u2588\u2593 intro\nby Quorvane\n");
    const test_support::Result given =
        Make(kIntrokit, {"-o", dir / "given", "--zip", "--diz", dir / "file_id.txt"});
    ASSERT_EQ(given.status, 0) << given.err;
    const auto described = test_support::ReadZip(dir.Path() / "given/INTRO.ZIP");
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[1].data, "QVN96 \xDB\xB2 intro\r\nby Quorvane\r\n");
}

// The release's name wherever the page names the built-in release, as HTML
// text; the credit line the release's own.
TEST(KitMake, TheReleasesNameIsOnItsPage) {
    ScratchDir dir("kit_name");
    std::vector<std::string> args = ExampleInputs();
    args.insert(args.end(), {"--name", "Nimbus & \"Friends\" <96> \u00e9t\u00e9", "-o", dir / "out"});
    const test_support::Result r = Make(kIntrokit, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = ReadFile(dir.Path() / "out/web/index.html");
    const std::string name = "Nimbus &amp; &quot;Friends&quot; &lt;96&gt; \u00e9t\u00e9";
    for (const std::string& place : {"<title>" + name + " intro</title>", "<h1>" + name + "</h1>",
                                     "<span class=\"title\">" + name + "</span>", "content=\"" + name + ", a DOS",
                                     std::string("<p class=\"credit\">Released by Nimbus, greetings")}) {
        EXPECT_NE(page.find(place), std::string::npos) << place;
    }
    EXPECT_EQ(page.find("QVN96"), std::string::npos) << "the built-in release's name left on the page";
}

TEST(KitMake, ABadDescriptionGroupFileOrNameWritesNothing) {
    ScratchDir dir("kit_zip_refused");
    WriteText(dir.Path() / "long.diz", "fine\n" + std::string(46, 'x') + "\n");
    WriteText(dir.Path() / "release notes.txt", "greets\n");
    fs::create_directories(dir.Path() / "notes");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"--zip", "--diz", dir / "long.diz"}, 1, dir / "long.diz" + ":2:46: the line is 46 characters"},
        {{"--zip", "--nfo", dir / "release notes.txt"}, 1, "as 'release notes.txt', which has character U+0020"},
        {{"--zip", "--nfo", dir / "notes/.."}, 1, "as '..', which names a folder"},
        {{"--zip", "--nfo", dir / "missing.nfo"}, 1, "cannot read " + dir / "missing.nfo"},
        {{"--nfo", dir / "release notes.txt"}, 2, "--nfo: only with --zip"},
        {{"--diz", dir / "long.diz"}, 2, "--diz: only with --zip"},
        {{"--name", " "}, 1, "--name: the release's name is blank"},
        {{"--name", std::string(41, 'N')}, 1, "--name: the release's name is 41 characters, more than 40"},
        {{"--name", std::string(40, '\xe9')}, 1, "--name: the release's name is not UTF-8 text"},
        {{"--name", "Nimbus\n96"}, 1, "--name: the release's name has a control character at column 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test_support::CommandLine(c.args));
        std::vector<std::string> args = {"-o", dir / "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test_support::Result r = Make(kIntrokit, args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.Path() / "out")) << "nothing written";
    }
}

// 50 patterns, the format's most, in 59,188 bytes (a trailing byte too), so
// that the module fills its segment and its packed form, of random bytes
// where the player never reads, is as large as it gets. At speed 1 each
// pattern plays its row 0 (a note on every channel, pitched by the pattern)
// and breaks after it; the last plays all 64 rows, up to the module's last
// cell: one pass is 113 ticks (6.2 s), within the music of a run.
std::vector<std::uint8_t> FiftyPatternModule() {
    std::mt19937 random(1996);
    std::vector<std::uint8_t> module(hsc::kMaxModuleBytes);
    for (std::uint8_t& byte : module) byte = static_cast<std::uint8_t>(random());
    // Instruments 0-8, the channels' from the start: audible, all alike but
    // their multiple; records 9-127 stay random and are never set.
    for (int i = 0; i < hsc::kChannels; ++i) {
        const std::uint8_t record[hsc::kInstrumentBytes] = {
            static_cast<std::uint8_t>(0x20 | (i % 4 + 1)), 0x21, 0x00, 0x18, 0xF4, 0xF5, 0x46, 0x46, 0x08, 0, 0, 0};
        std::copy(std::begin(record), std::end(record), module.begin() + static_cast<std::ptrdiff_t>(hsc::InstrumentOffset(i)));
    }
    for (int p = 0; p < hsc::kMaxPatterns; ++p) module[hsc::kOrderOffset + p] = static_cast<std::uint8_t>(p);
    module[hsc::kOrderOffset + hsc::kMaxPatterns] = hsc::kEndMark;
    const auto cell = [&module](int p, int row, int c, std::uint8_t note, std::uint8_t effect) {
        module[hsc::CellOffset(p, row, c)] = note;
        module[hsc::CellOffset(p, row, c) + 1] = effect;
    };
    for (int p = 0; p < hsc::kMaxPatterns; ++p) {
        const int rows = p + 1 == hsc::kMaxPatterns ? hsc::kRows : 1;
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < hsc::kChannels; ++c) {
                const bool struck = row % 4 == 0;
                const auto note = static_cast<std::uint8_t>(struck ? 25 + (p * 7 + c * 5 + row) % 48 : 0);
                cell(p, row, c, note, 0);
            }
        }
        cell(p, 0, 0, module[hsc::CellOffset(p, 0, 0)], 0xF0);  // speed 1
        if (rows == 1) cell(p, 0, 1, module[hsc::CellOffset(p, 0, 1)], 0x01);  // pattern break
    }
    return module;
}

TEST(KitMake, AModuleOfFiftyPatternsFillsItsSegment) {
    const fs::path out = kReleases / "fifty";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::vector<std::uint8_t> module = FiftyPatternModule();
    std::ofstream(out / "fifty.hsc", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    const test_support::Result r = Make(kIntrokit, {"--music", (out / "fifty.hsc").string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::cout << r.out;
    EXPECT_GT(fs::file_size(out / "INTRO.EXE"), module.size()) << "the random bytes do not pack";
}

TEST(KitMake, TheInstalledKitMakesTheSameFilesWithoutTheBuildTree) {
    ScratchDir dir("kit_installed");
    test_support::Launch install;
    install.argv = {QVN_CMAKE, "--install", QVN_BINARY_DIR, "--prefix", (dir.Path() / "kit").string()};
    const test_support::Result installed = test_support::Run(install);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path kit = dir.Path() / "kit/bin/introkit";
    EXPECT_FALSE(fs::exists(dir.Path() / "kit/share/introkit/web/INTRO.EXE")) << "the kit writes its own";
    std::vector<std::string> args = ExampleInputs();
    args.insert(args.end(), {"-o", dir / "out"});
    const test_support::Result r = Make(kit, args);
    ASSERT_EQ(r.status, 0) << r.err;
    ScratchDir built("kit_from_the_build");
    args = ExampleInputs();
    args.insert(args.end(), {"-o", built / "out"});
    ASSERT_EQ(Make(kIntrokit, args).status, 0);
    EXPECT_EQ(Files(dir.Path() / "out"), Files(built.Path() / "out"));
}

}  // namespace
