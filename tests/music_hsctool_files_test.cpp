// hsctool on files of any kind: inputs it cannot read or that are no
// module, outputs it cannot write, outputs that are whole or absent, and
// order lists that loop without an end mark.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/app_process.h"
#include "tests/music_fixture.h"

namespace music_test {
namespace {

using app_test::Entries;
using app_test::Expand;
using app_test::Launch;
using app_test::Output;
using app_test::ReadFile;
using app_test::Result;
using app_test::ScratchDir;

// Replaces what the path held. The stream is a temporary, closed at the end of the statement, so
// the bytes are in the file before hsctool is started.
void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A module whose one note sounds, so that a render has something to write.
std::vector<std::uint8_t> SmallModule() {
    Module module;
    // Pattern 0's first row plays A of octave 4 on channel 0 with instrument 0, whose carrier is
    // at attenuation 16. The fade test below depends on this note still sounding after almost five
    // seconds.
    module.Instrument(0, {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0, 0, 0})
        .Cell(0, 0, 0, Module::Note(4, 9));
    return module.Bytes();
}

// Turns "@/" in the arguments into the scratch folder's path and waits for hsctool to end. Tests
// that must act while it runs start a Process themselves.
Result RunHsctool(const ScratchDir& dir, const std::vector<std::string>& args, Launch launch = {}) {
    return app_test::RunIn(dir, app_test::kHsctool, Expand(args, dir), std::move(launch));
}

// ---- Inputs and standard output -------------------------------------------

enum class Out { File, Full, Closed };

// One call of hsctool that must fail with status 1, and the two pieces of text its message must
// contain.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    // File keeps the launch's default output; Full and Closed replace standard output with
    // /dev/full or a closed stream.
    Out out;
    std::string path;    // named in the message ("@/" as in args)
    std::string reason;  // the OS's error text or the size rule
    // GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
    // raw bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

// The files are made once for a whole suite and shared by its cases, so a case must not change
// them. Inputs and Outputs are suites of their own to GoogleTest: the folder is made and removed
// for each.
class HsctoolBadFile : public ::testing::TestWithParam<BadCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScratchDir>("hsctool_bad");
        const ScratchDir& d = *dir_;
        Save(d / "ok.hsc", SmallModule());
        std::filesystem::create_directory(d / "dir");
        Save(d / "locked.hsc", SmallModule());
        // With no permission bits the open fails with "Permission denied", except for root, for
        // whom the test skips this case.
        std::filesystem::permissions(d / "locked.hsc", std::filesystem::perms::none);
        // A gigabyte that is never read: its size alone refuses it.
        std::ofstream(d / "huge.hsc").close();
        // resize_file needs the file to exist, hence the empty one made first. 1u << 30 is the
        // 1073741824 that the Gigabyte case looks for in the message.
        std::filesystem::resize_file(d / "huge.hsc", 1u << 30);
        // The largest module accepted is 59188 bytes; this one is a single byte longer, to pin the
        // limit exactly.
        Save(d / "one_over.hsc", std::vector<std::uint8_t>(59189, 0));
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static inline std::unique_ptr<ScratchDir> dir_;
};

TEST_P(HsctoolBadFile, SaysWhichPathAndWhyAndExitsWith1) {
    const BadCase& c = GetParam();
    if (c.path == "@/locked.hsc" && ::geteuid() == 0) {
        // Root reads a file whatever its mode (and searches a directory
        // without search permission too); /proc/self/mem stands in for a
        // read that fails.
        GTEST_SKIP() << "running as root: a mode-000 file is readable";
    }
    Launch launch;
    if (c.out == Out::Full) launch.out = Output::ToFile("/dev/full");
    if (c.out == Out::Closed) launch.out = Output::ClosedStream();
    const Result r = RunHsctool(*dir_, c.args, launch);

    EXPECT_EQ(r.status, 1) << r.err;
    // The expected path is written with "@/" as well and must be expanded the same way, since the
    // scratch folder's name is known only at run time.
    const std::string path = Expand(c.path, *dir_);
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line:\n" << r.err;
}

// Each reason comes from a different point of failure: the open (Missing, Unreadable), the read
// (Directory, ReadFails) or the size rule. /dev/zero has no end, so hsctool must give up by itself
// once more bytes have come than a module or a score may have.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HsctoolBadFile,
    ::testing::Values(
        BadCase{"Directory", {"info", "@/dir"}, Out::File, "cannot read @/dir", "Is a directory"},
        BadCase{"DevZero", {"trace", "/dev/zero"}, Out::File, "/dev/zero (a character device)",
                "more than the 59188 bytes"},
        BadCase{"Unreadable", {"info", "@/locked.hsc"}, Out::File, "@/locked.hsc", "Permission denied"},
        BadCase{"ReadFails", {"info", "/proc/self/mem"}, Out::File, "cannot read /proc/self/mem",
                "Input/output error"},
        BadCase{"Missing", {"render", "@/none.hsc", "@/none.wav"}, Out::File, "cannot read @/none.hsc",
                "No such file or directory"},
        BadCase{"OneByteTooLarge", {"info", "@/one_over.hsc"}, Out::File, "@/one_over.hsc",
                "59189 bytes, more than the 59188"},
        BadCase{"Gigabyte", {"info", "@/huge.hsc"}, Out::File, "@/huge.hsc", "1073741824 bytes, more than"},
        BadCase{"ScoreFromDevZero", {"build", "/dev/zero", "@/out.hsc"}, Out::File, "/dev/zero",
                "larger than any score"},
        BadCase{"ScoreDirectory", {"build", "@/dir", "@/out.hsc"}, Out::File, "cannot read @/dir",
                "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every write to /dev/full fails with "No space left on device", and one to a closed descriptor
// with "Bad file descriptor". Help reads no file at all, yet must still report output that went
// nowhere.
INSTANTIATE_TEST_SUITE_P(
    Outputs, HsctoolBadFile,
    ::testing::Values(
        BadCase{"DumpToFullDevice", {"dump", "@/ok.hsc"}, Out::Full, "standard output",
                "No space left on device"},
        BadCase{"InfoToClosedOutput", {"info", "@/ok.hsc"}, Out::Closed, "standard output", "Bad file descriptor"},
        BadCase{"TraceToFullDevice", {"trace", "@/ok.hsc", "--ticks", "100000"}, Out::Full, "standard output",
                "No space left on device"},
        BadCase{"HelpToClosedOutput", {"--help"}, Out::Closed, "standard output", "Bad file descriptor"},
        BadCase{"RenderToFullDevice", {"render", "@/ok.hsc", "/dev/full", "--seconds", "3600"}, Out::File,
                "cannot write /dev/full", "No space left on device"},
        BadCase{"RenderToFullStandardOutput", {"render", "@/ok.hsc", "-", "--seconds", "3600"}, Out::Full,
                "cannot write standard output", "No space left on device"},
        BadCase{"BuildToFullDevice", {"build", QVN_SOURCE_DIR "/assets/music.score", "/dev/full"}, Out::File,
                "cannot write /dev/full", "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Outputs whole or absent ------------------------------------------------

class HsctoolOutput : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so "out" starts empty. The tests rely on
    // this when they compare the folder's whole listing.
    HsctoolOutput() : dir_("hsctool_out") {
        Save(dir_ / "ok.hsc", SmallModule());
        std::filesystem::create_directory(dir_ / "out");
    }
    ScratchDir dir_;
};

TEST_F(HsctoolOutput, AFailedWriteLeavesThePreviousFileAsItWas) {
    const std::vector<std::vector<std::string>> commands = {
        {"render", "@/ok.hsc", "@/out/target.wav", "--seconds", "2"},
        {"build", QVN_SOURCE_DIR "/assets/music.score", "@/out/target.wav"},
    };
    for (const auto& args : commands) {
        // Written again for each command, so that the second check does not rest on what the first
        // command left.
        std::ofstream(dir_ / "out/target.wav") << "previous";
        Launch launch;
        // Two seconds of sound take 44 + 2 * 99432 = 198908 bytes, so the limit is hit part way
        // through the output. The write must come back as the error "File too large" and end in
        // status 1, not in death by the signal that such a limit raises by default.
        launch.fileSizeLimit = 4096;  // far below the WAV or the module
        const Result r = RunHsctool(dir_, args, launch);
        EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("cannot write " + dir_ / "out/target.wav" + ": File too large"), std::string::npos)
            << r.err;
        EXPECT_EQ(ReadFile(dir_ / "out/target.wav"), "previous") << args[0];
        // The listing must hold the target alone: a partial file under another name would show up
        // here.
        EXPECT_EQ(Entries(dir_.Path() / "out"), std::vector<std::string>{"target.wav"}) << "a temporary file is left";
    }
}

TEST_F(HsctoolOutput, AnOutputThatCannotBeWrittenIsRefusedWith2BeforeTheInputIsRead) {
    // The link points into a folder that does not exist, so the file cannot be created through it
    // either.
    ASSERT_EQ(::symlink("nowhere/x", (dir_ / "dangling").c_str()), 0);
    struct Case {
        std::string target;
        std::string reason;
    };
    // The third case uses a plain file as if it were a folder, which the OS reports differently
    // from a missing one.
    for (const Case& c : {Case{"@/out", "Is a directory"}, Case{"@/none/x.wav", "No such file or directory"},
                          Case{"@/ok.hsc/x.wav", "Not a directory"},
                          Case{"@/dangling", "No such file or directory"}}) {
        for (const char* command : {"render", "build"}) {
            // The input does not exist: only the output was looked at.
            const Result r = RunHsctool(dir_, {command, "@/missing", c.target});
            const std::string target = Expand(c.target, dir_);
            // A missing input alone gives status 1, as in the case Missing above; 2 therefore
            // shows that the output was checked first.
            EXPECT_EQ(r.status, 2) << command << " " << target << ": " << r.err;
            EXPECT_NE(r.err.find("cannot write " + target + ": " + c.reason), std::string::npos) << r.err;
        }
    }
}

TEST_F(HsctoolOutput, WritesThroughALinkAndKeepsTheFilesMode) {
    std::ofstream(dir_ / "out/real.wav") << "previous";
    // An unusual mode, so that a new file put in the old one's place with default permissions
    // would be noticed.
    std::filesystem::permissions(dir_ / "out/real.wav", std::filesystem::perms(0640));
    // A relative link target is resolved from the link's own folder, so this names out/real.wav.
    ASSERT_EQ(::symlink("real.wav", (dir_ / "out/link.wav").c_str()), 0);
    const Result r = RunHsctool(dir_, {"render", "@/ok.hsc", "@/out/link.wav", "--seconds", "0.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path() / "out/link.wav"));
    // 0.1 s at 49716 Hz is 4971.6 samples, rounded up to 4972, of two bytes each after the 44-byte
    // header.
    EXPECT_EQ(ReadFile(dir_ / "out/real.wav").size(), 44u + 2u * 4972u);
    EXPECT_EQ(std::filesystem::status(dir_.Path() / "out/real.wav").permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(Entries(dir_.Path() / "out"), (std::vector<std::string>{"link.wav", "real.wav"}));
}

TEST_F(HsctoolOutput, AnOutputThatIsTheInputIsRefusedWith2AndTheInputKept) {
    Save(dir_ / "score", std::vector<std::uint8_t>{'#', '\n'});
    ASSERT_EQ(::symlink("ok.hsc", (dir_ / "link.hsc").c_str()), 0);
    // A hard link has another name and is no link to follow. Comparing paths, even resolved ones,
    // would miss it; the two names must be recognised as one file.
    ASSERT_EQ(::link((dir_ / "ok.hsc").c_str(), (dir_ / "hard.hsc").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        Output out;  // standard output, appended to
        std::string message;
    };
    // The last two cases open the module itself as standard output. Appending keeps its bytes at
    // the open, so a change found afterwards would come from hsctool's own output.
    const Case cases[] = {
        {{"build", "@/score", "@/score"}, Output::Captured(),
         "OUT.hsc @/score: the same file as the input SCORE @/score"},
        {{"render", "@/ok.hsc", "@/ok.hsc"}, Output::Captured(),
         "OUT @/ok.hsc: the same file as the input FILE.hsc @/ok.hsc"},
        {{"render", "@/ok.hsc", "@/link.hsc"}, Output::Captured(),
         "OUT @/link.hsc: the same file as the input FILE.hsc @/ok.hsc"},
        {{"render", "@/hard.hsc", "@/ok.hsc"}, Output::Captured(),
         "OUT @/ok.hsc: the same file as the input FILE.hsc @/hard.hsc"},
        {{"render", "@/ok.hsc", "-"}, Output::AppendedTo(dir_ / "ok.hsc"),
         "OUT - (standard output): the same file as the input FILE.hsc @/ok.hsc"},
        {{"dump", "@/ok.hsc"}, Output::AppendedTo(dir_ / "ok.hsc"),
         "standard output: the same file as the input FILE.hsc @/ok.hsc"},
    };
    // Taken before the first case and compared after each, so the case that damages the module is
    // the one that fails.
    const std::string module = ReadFile(dir_ / "ok.hsc");
    for (const Case& c : cases) {
        SCOPED_TRACE(test_support::CommandLine(c.args));
        const Result r = RunHsctool(dir_, c.args, {.out = c.out});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err, "hsctool: " + Expand(c.message, dir_) + "\n");
        EXPECT_EQ(ReadFile(dir_ / "score"), "#\n");
        // Compared inside EXPECT_TRUE so that a failure does not print the binary module.
        EXPECT_TRUE(ReadFile(dir_ / "ok.hsc") == module);
    }
    EXPECT_EQ(Entries(dir_.Path()), (std::vector<std::string>{"hard.hsc", "link.hsc", "ok.hsc", "out", "score"}));
}

TEST_F(HsctoolOutput, AFifoIsReadFromItsWriter) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    // Started by hand, not through RunHsctool: hsctool waits for a writer on the fifo, and the
    // writer is this test.
    const std::vector<std::string> argv = {app_test::kHsctool.string(), "info", dir_ / "fifo"};
    test_support::Process info({.argv = argv, .workingDirectory = dir_.Path()});
    // The writer comes once the reader is there (opening without waiting
    // fails until then), as a shell's or another program's would.
    int writer = -1;
    // Ends too when hsctool exits early; otherwise a tool that refuses fifos would keep the test
    // here for good.
    while (writer < 0 && info.Running()) {
        writer = ::open((dir_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::yield();
    }
    ASSERT_GE(writer, 0) << "hsctool ended without waiting for the writer: " << info.Finish().err;
    const std::string module = ReadFile(dir_ / "ok.hsc");
    // The descriptor does not block, so the whole module must fit into the pipe at once. It is
    // below the 59188-byte limit, and a Linux pipe holds 65536 bytes by default.
    ASSERT_EQ(::write(writer, module.data(), module.size()), static_cast<ssize_t>(module.size()));
    ::close(writer);
    // Finish comes after the close: hsctool sees the end of its input only when no writer is left,
    // and would otherwise go on reading.
    const Result r = info.Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("size: " + std::to_string(module.size()) + " bytes\n")) << r.out;
}

// SIGINT and SIGTERM during a long render: a WAV on standard output that is
// a file gets a header that tells what it holds; a file target is left as it was.
TEST_F(HsctoolOutput, AnInterruptedRenderLeavesAWholeWavOnStandardOutputAndTheFileTargetAsItWas) {
    // An error counts as size 0, because the file may not exist yet when the wait begins, or may
    // vanish between the listing and this call.
    const auto size = [](const std::filesystem::path& path) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(path, error);
        return error ? 0 : bytes;
    };
    // Until `grown` holds: the render is under way. A render that ends or
    // stalls first is left to the time limit of Finish.
    const auto waitFor = [](test_support::Process& render, const std::function<bool()>& grown) {
        while (!grown() && render.Running()) std::this_thread::yield();
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const std::vector<std::string> render = {app_test::kHsctool.string(), "render", "@/ok.hsc"};
        {
            std::vector<std::string> argv = Expand(render, dir_);
            argv.insert(argv.end(), {"-", "--seconds", "3600"});
            test_support::Process process(
                {.argv = argv, .workingDirectory = dir_.Path(), .out = Output::ToFile(dir_ / "out/stdout.wav")});
            // 100000 bytes are about one second of sound out of the hour asked for, so the signal
            // arrives with the header long written and much still to come.
            waitFor(process, [&] { return size(dir_ / "out/stdout.wav") > 100000; });
            ASSERT_EQ(::kill(process.Pid(), signal), 0);
            const Result r = process.Finish();
            // The shell's convention for death by a signal: 130 for SIGINT, 143 for SIGTERM.
            EXPECT_EQ(r.status, 128 + signal) << r.err;
            EXPECT_NE(r.err.find(std::string("stopped by ") + strsignal(signal)), std::string::npos) << r.err;
            const std::string wav = ReadFile(dir_ / "out/stdout.wav");
            ASSERT_GT(wav.size(), 100000u);
            EXPECT_LT(wav.size(), 44u + 2u * 49716u * 3600u) << "not stopped";
            // The two lengths of a WAV header: at byte 4 that of all that follows the first 8
            // bytes, at byte 40 that of the samples after the 44-byte header. Both must match what
            // was written, not the hour that was asked for.
            EXPECT_EQ(app_test::Little(wav, 4, 4), wav.size() - 8);
            EXPECT_EQ(app_test::Little(wav, 40, 4), wav.size() - 44);
        }
        {
            std::ofstream(dir_ / "out/target.wav") << "previous";
            std::vector<std::string> argv = Expand(render, dir_);
            // Added after Expand has run over the common arguments, so the target is expanded
            // here.
            argv.insert(argv.end(), {Expand("@/out/target.wav", dir_), "--seconds", "3600"});
            test_support::Process process({.argv = argv, .workingDirectory = dir_.Path()});
            // The temporary file beside the target grows.
            waitFor(process, [&] {
                for (const auto& name : Entries(dir_.Path() / "out")) {
                    // The temporary file is known by its prefix: a dot, the target's name and
                    // another dot. The rest of the name is left open.
                    if (name.starts_with(".target.wav.") && size(dir_.Path() / "out" / name) > 100000) return true;
                }
                return false;
            });
            ASSERT_EQ(::kill(process.Pid(), signal), 0);
            const Result r = process.Finish();
            EXPECT_EQ(r.status, 128 + signal) << r.err;
            EXPECT_EQ(ReadFile(dir_ / "out/target.wav"), "previous");
            // stdout.wav is still there from the block above; no temporary file may be beside it
            // after the signal.
            EXPECT_EQ(Entries(dir_.Path() / "out"), (std::vector<std::string>{"stdout.wav", "target.wav"}));
        }
    }
}

// render A B -o DIR: one file in DIR for each input, named after it, in
// --format's format; nothing written when an input or an output is wrong.
TEST_F(HsctoolOutput, RenderIntoAFolderWritesOneFileForEachInput) {
    // A different note with the all-zero instrument, so that its WAV can be told from that of
    // ok.hsc if the outputs were swapped.
    Module other;
    other.Cell(0, 0, 0, Module::Note(3, 2));
    Save(dir_ / "two.hsc", other.Bytes());
    // Each module is first rendered alone, as the reference for the files made together.
    for (const char* single : {"ok", "two"}) {
        const Result r = RunHsctool(dir_, {"render", std::string("@/") + single + ".hsc",
                                           std::string("@/out/") + single + ".wav", "--seconds", "0.5"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Neither "made" nor "sub" exists yet: the whole path of folders is created.
    const Result r = RunHsctool(dir_, {"render", "@/ok.hsc", "@/two.hsc", "-o", "@/made/sub", "--seconds", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Entries(dir_.Path() / "made/sub"), (std::vector<std::string>{"ok.wav", "two.wav"}));
    EXPECT_EQ(ReadFile(dir_ / "made/sub/ok.wav"), ReadFile(dir_ / "out/ok.wav"));
    EXPECT_EQ(ReadFile(dir_ / "made/sub/two.wav"), ReadFile(dir_ / "out/two.wav"));
    // The format is given in capitals, the file still gets the ending .vgm, and the folder is one
    // that already exists.
    const Result vgm = RunHsctool(dir_, {"render", "@/ok.hsc", "-o", "@/made", "--format", "VGM"});
    ASSERT_EQ(vgm.status, 0) << vgm.err;
    EXPECT_TRUE(ReadFile(dir_ / "made/ok.vgm").starts_with("Vgm "));

    // The same file name in another folder: both inputs would give ok.wav, which the first case
    // below expects to be refused.
    Save(dir_ / "out/ok.hsc", SmallModule());
    // Rendered into its own folder, this input would be given its own name as output and be
    // overwritten.
    Save(dir_ / "out/song.wav", SmallModule());  // a module of an odd name
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 2 is for a call that cannot be carried out as given, 1 for an input that cannot be
    // read. In the last case the first input is fine, yet nothing may be written for it.
    const Case cases[] = {
        {{"@/ok.hsc", "@/out/ok.hsc", "-o", "@/new"}, 2,
         "@/ok.hsc and @/out/ok.hsc: both would render to @/new/ok.wav"},
        {{"@/out/song.wav", "-o", "@/out"}, 2,
         "the output of @/out/song.wav @/out/song.wav: the same file as the input FILE.hsc @/out/song.wav"},
        {{"@/ok.hsc", "-o", "@/ok.hsc"}, 2, "-o @/ok.hsc: Not a directory"},
        {{"@/ok.hsc", "-o", "@/new", "--format", "aiff"}, 2, "--format: expected one of .wav, .flac"},
        {{"@/ok.hsc", "@/out/o.wav", "--format", "flac"}, 2, "--format: only with -o"},
        {{"-o", "@/new"}, 2, "render -o: takes FILE.hsc..., got 0 file arguments"},
        {{"@/ok.hsc", "@/missing.hsc", "-o", "@/new"}, 1, "cannot read @/missing.hsc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test_support::CommandLine(c.args));
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result refused = RunHsctool(dir_, args);
        EXPECT_EQ(refused.status, c.status) << refused.err;
        EXPECT_TRUE(refused.err.starts_with("hsctool: " + Expand(c.message, dir_))) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "new")) << "the folder is made once all is checked";
    }
    // Still what the two single renders and the two Saves made: no refused call added a file.
    EXPECT_EQ(Entries(dir_.Path() / "out"), (std::vector<std::string>{"ok.hsc", "ok.wav", "song.wav", "two.wav"}));
}

// ---- Render: standard output, the fade, progress -----------------------------

std::vector<std::int16_t> Samples(const std::string& wav) {
    std::vector<std::int16_t> samples;
    // Starts behind the 44-byte header; the condition on i + 1 leaves out an odd byte at the end.
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        // The bytes are made unsigned before they are joined, or a low byte of 80h and above would
        // spread its sign over the high one. 34h 12h gives 1234h, FFh FFh gives -1.
        samples.push_back(static_cast<std::int16_t>(std::uint8_t(wav[i]) | std::uint8_t(wav[i + 1]) << 8));
    }
    return samples;
}

// Root mean square of the samples from `from` up to, not including, `to`. The range must not be
// empty, as its length is the divisor, and must lie within the samples.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

TEST_F(HsctoolOutput, RenderToMinusWritesTheWavToStandardOutput) {
    const Result file = RunHsctool(dir_, {"render", "@/ok.hsc", "@/out/m.wav", "--seconds", "0.5"});
    ASSERT_EQ(file.status, 0) << file.err;
    const Result out = RunHsctool(dir_, {"render", "@/ok.hsc", "-", "--seconds", "0.5"});
    ASSERT_EQ(out.status, 0) << out.err;
    // 0.5 s at 49716 Hz is 24858 samples.
    EXPECT_EQ(out.out.size(), 44u + 2u * 24858u);
    EXPECT_TRUE(out.out == ReadFile(dir_ / "out/m.wav"));
    EXPECT_TRUE(out.err.empty()) << "no progress when standard error is not a terminal: " << out.err;
    // "-" must not be taken for a file name: the folder holds what the fixture made and no more.
    EXPECT_EQ(Entries(dir_.Path()), (std::vector<std::string>{"ok.hsc", "out"}));
}

TEST_F(HsctoolOutput, RenderWithFadeAtEndsFadedAfterTheFade) {
    constexpr double kRate = 49716, kTick = 65536.0 / 1193182.0;
    // Five seconds, so that it outlasts the faded render of about 4.71 s (1 + 63 * 0.0549 + 0.25)
    // and the same stretch can be compared in both.
    const Result plain = RunHsctool(dir_, {"render", "@/ok.hsc", "@/out/plain.wav", "--seconds", "5"});
    const Result faded = RunHsctool(dir_, {"render", "@/ok.hsc", "@/out/faded.wav", "--fade-at", "1"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(faded.status, 0) << faded.err;
    const auto full = Samples(ReadFile(dir_ / "out/plain.wav"));
    const auto ends = Samples(ReadFile(dir_ / "out/faded.wav"));
    // By default until the 63 fade steps are done, and a quarter second more.
    EXPECT_NEAR(double(ends.size()), (1 + 63 * kTick + 0.25) * kRate, 1.0);
    ASSERT_LE(ends.size(), full.size());
    const auto second = static_cast<std::size_t>(kRate);
    EXPECT_TRUE(std::equal(ends.begin(), ends.begin() + second, full.begin())) << "the same before the fade";
    // The unfaded loudness over the last quarter second, the reference for the checks below. From
    // attenuation 16 to 63 is 47 steps of 0.75 dB, about 35 dB or a factor of 58, so the bound of
    // 30 leaves some room.
    const double loud = Rms(full, ends.size() - second / 4, ends.size());
    ASSERT_GT(loud, 100) << "the note still sounds unfaded";
    // At the fade's greatest attenuation (-47 dB on the chip's scale; the note was at -12 dB).
    EXPECT_LT(Rms(ends, ends.size() - second / 4, ends.size()), loud / 30) << "faded out at the end";
    // Half way through the fade it is quieter, not yet silent.
    const auto half = static_cast<std::size_t>((1 + 31 * kTick) * kRate);
    // The twentieth of a second before tick 31 of the fade. Near level 30 the carrier stands at 63
    // - 47 * 33 / 63 = 39, some 17 dB or a factor of 7 down, which lies between the two bounds.
    const double halfway = Rms(ends, half - second / 20, half);
    EXPECT_LT(halfway, 0.8 * Rms(full, half - second / 20, half));
    EXPECT_GT(halfway, loud / 30);
}

TEST_F(HsctoolOutput, RenderShowsItsProgressOnATerminal) {
    const Result r = app_test::RunOnTerminal(dir_, app_test::kHsctool,
                                             {"render", "ok.hsc", "out/long.wav", "--seconds", "30", "--opl", "fast"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Each update begins with a carriage return, which puts it over the one before; ESC [K clears
    // what a longer line left behind.
    const std::size_t line = r.out.find("\rrender: ");
    ASSERT_NE(line, std::string::npos) << r.out;
    EXPECT_LT(r.out.find(" of 30.0 s (", line), r.out.find("%)\x1b[K", line)) << r.out;
    // The line is taken away at the end.
    EXPECT_TRUE(r.out.ends_with("\r\x1b[K\r")) << r.out;
    EXPECT_EQ(r.out.find('\n'), std::string::npos) << "one self-updating line";
}

TEST_F(HsctoolOutput, PlayShowsWhereTheSongIsOnATerminalAndNeedsASoundDevice) {
    // SDL's stand-in device takes the sound at the real rate: a short play.
    const Result r = app_test::RunOnTerminal(dir_, app_test::kHsctool,
                                             {"play", "ok.hsc", "--seconds", "0.3", "--fade-at", "0.1"},
                                             {.environment = {"SDL_AUDIODRIVER=dummy"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\rposition  0  pattern  0  row  0  0:00.0 / 0:00.3\x1b[K"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  fading"), std::string::npos) << r.out;
    // Unlike render's progress, the line is kept and closed with a line feed, which the terminal
    // shows as CR LF.
    EXPECT_TRUE(r.out.ends_with("0:00.3 / 0:00.3  fading\x1b[K\r\n")) << r.out;  // the last state stays

    // SDL finds no driver of this name, so no sound device can be opened, whatever the machine
    // has.
    const Result none = RunHsctool(dir_, {"play", "@/ok.hsc"}, {.environment = {"SDL_AUDIODRIVER=no-such-driver"}});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("hsctool: play: no sound device"), std::string::npos) << none.err;

    // A list, each after the other; without a terminal there are no keys, and it says so.
    const Result list = RunHsctool(dir_, {"play", "@/ok.hsc", "@/ok.hsc", "--seconds", "0.1"},
                                   {.environment = {"SDL_AUDIODRIVER=dummy"}});
    EXPECT_EQ(list.status, 0) << list.err;
    // The whole of standard error is compared, so the notice must come once for the list, not once
    // for each song.
    EXPECT_EQ(list.err, "hsctool: play: standard input is not a terminal: no keys (Ctrl-C stops)\n");
}

// The keys of play, typed on its terminal one after the other: each is
// shown before the next is taken.
TEST_F(HsctoolOutput, PlayKeysPauseSeekAndMoveThroughTheList) {
    // Two empty patterns of 64 rows at two ticks each: position 1 begins after 128 ticks, which
    // gives the right arrow key somewhere to go.
    Save(dir_ / "two.hsc", Module(2).Order({0, 1, 0xFF}).Bytes());
    test_support::Process play({.argv = {app_test::kHsctool.string(), "play", "two.hsc", "ok.hsc", "--seconds", "30"},
                                .environment = {"SDL_AUDIODRIVER=dummy"},
                                .workingDirectory = dir_.Path(),
                                .terminal = true});
    // Once it reads single keys, not before (a line would wait for Enter).
    while (play.Running() && play.TerminalReadsLines()) std::this_thread::yield();
    // Right, space, left, n, q.
    play.Type("\x1b[C \x1b[Dnq");
    const Result r = play.Finish();
    EXPECT_EQ(r.status, 0) << r.out;
    // Position 1 begins at tick 129 (7.08 s), position 0 at tick 1. The
    // sound plays in real time, so a row or a tenth of a second may pass
    // between two keys: those are matched as any.
    const std::string seen[] = {
        R"(\[1/2\] two\.hsc  position  1  pattern  1  row  0  0:07\.1 / 0:30\.0\x1b\[K)",
        R"(\[1/2\] two\.hsc  position  1  pattern  1  row +\d+  0:07\.\d / 0:30\.0  paused\x1b\[K)",
        R"(\[1/2\] two\.hsc  position  0  pattern  0  row  0  0:00\.1 / 0:30\.0  paused\x1b\[K)",
        R"(\[2/2\] ok\.hsc  position  0  pattern  0  row  )",
    };
    // Each search starts where the last match ended, so the lines must appear in the order of the
    // keys; others may lie between them.
    auto from = r.out.cbegin();
    for (const std::string& line : seen) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(from, r.out.cend(), found, std::regex(line)))
            << "no '" << line << "' in turn in:\n" << r.out;
        from = found[0].second;
    }
    EXPECT_TRUE(play.TerminalReadsLines()) << "the terminal as it was";
}

// However play ends, its terminal reads lines and echoes them again.
TEST_F(HsctoolOutput, PlayGivesTheTerminalBackOnASignal) {
    // By default each of these signals ends a process at once, which would leave the terminal in
    // single-key mode.
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        test_support::Process play({.argv = {app_test::kHsctool.string(), "play", "ok.hsc"},
                                    .environment = {"SDL_AUDIODRIVER=dummy"},
                                    .workingDirectory = dir_.Path(),
                                    .terminal = true});
        while (play.Running() && play.TerminalReadsLines()) std::this_thread::yield();
        // The wait above ends as well when play has exited; a signal sent then would test nothing.
        ASSERT_TRUE(play.Running());
        ASSERT_EQ(::kill(play.Pid(), signal), 0);
        const Result r = play.Finish();
        // 143 for SIGTERM, 129 for SIGHUP and 131 for SIGQUIT.
        EXPECT_EQ(r.status, 128 + signal) << r.out;
        EXPECT_TRUE(play.TerminalReadsLines());
    }
}

// ---- Order lists that loop without an end mark -------------------------------

std::vector<std::uint8_t> WithOrder(Module module, const std::vector<std::uint8_t>& order) {
    // Works on a copy of the bytes and fills the rest of the list with 0, where Module::Order
    // fills it with the end mark FFh. The song therefore has no end mark unless `order` holds one.
    std::vector<std::uint8_t> bytes = module.Bytes();
    for (int i = 0; i < hsc::kOrderBytes; ++i) {
        bytes[hsc::kOrderOffset + i] = i < static_cast<int>(order.size()) ? order[i] : 0;
    }
    return bytes;
}

TEST(HsctoolLoop, AJumpBackWithoutAnEndMarkIsAModuleThatBuildsAndPlays) {
    const ScratchDir dir("hsctool_loop");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> order;  // the rest of the list is 0
        const char* path;                 // info's song path line
    };
    // An entry 80h + n jumps to position n. In the second case position 2 jumps to 4, position 3
    // is passed over, and 5 jumps back to 1, so the path is 0, 1, 4 and then 1 again.
    for (const Case& c : {
             Case{"jump back to 0", {0, 1, 0x80}, "song path (position:pattern): 0:0 1:1, then on from position 0\n"},
             Case{"jump into a loop", {1, 0, 0x84, 0, 1, 0x81},
                  "song path (position:pattern): 0:1 1:0 4:1, then on from position 1\n"},
             Case{"patterns only, wrapping past 49", {1}, "then on from position 0\n"},
         }) {
        Save(dir / "loop.hsc", WithOrder(Module(2), c.order));
        const Result info = RunHsctool(dir, {"info", "@/loop.hsc"});
        EXPECT_EQ(info.status, 0) << c.what << ": " << info.err;
        EXPECT_NE(info.out.find(c.path), std::string::npos) << c.what << ":\n" << info.out;
        // In the first case two patterns take 256 ticks, so 300 ticks carry the song past its jump
        // back.
        EXPECT_EQ(RunHsctool(dir, {"trace", "@/loop.hsc", "--ticks", "300"}).status, 0) << c.what;

        // Printed as a score and built again: the same bytes.
        const Result dump = RunHsctool(dir, {"dump", "@/loop.hsc"});
        ASSERT_EQ(dump.status, 0) << c.what << ": " << dump.err;
        std::ofstream(dir / "loop.score") << dump.out;
        const Result build = RunHsctool(dir, {"build", "@/loop.score", "@/again.hsc"});
        EXPECT_EQ(build.status, 0) << c.what << ": " << build.err;
        // Entries the song does not reach must survive the round trip as well, such as position 3
        // in the second case.
        EXPECT_EQ(ReadFile(dir / "again.hsc"), ReadFile(dir / "loop.hsc")) << c.what;
    }
}

TEST(HsctoolLoop, ALoopThatReachesAPatternBeyondTheFileIsRefused) {
    const ScratchDir dir("hsctool_loop_bad");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> order;
        bool positionJump;  // pattern 0 ends on its first row with D4: on at position 5
    };
    // Two patterns are numbered 0 and 1, so 2 is the first one beyond the file. In the first case
    // position 2 jumps to 3 and pattern 2 follows at 4; in the second, position 1 jumps straight
    // to it at 3.
    for (const Case& c : {
             Case{"in the loop", {0, 1, 0x83, 1, 2, 0x83}, false},
             Case{"after a jump forward", {0, 0x83, 0, 2, 0x80}, false},
             Case{"through a position jump", {0, 0x80, 0, 0, 0, 2}, true},
         }) {
        Module module(2);
        // By the order list alone the third case would repeat position 0 for ever and be valid.
        // The cell's effect leads to position 5 and its pattern 2, so the check has to follow
        // effects inside patterns too.
        if (c.positionJump) module.Cell(0, 0, 0, 0, 0xD4);
        Save(dir / "bad.hsc", WithOrder(module, c.order));
        // All three commands must refuse the module, whatever they would go on to do with it.
        for (const char* command : {"info", "trace", "dump"}) {
            const Result r = RunHsctool(dir, {command, "@/bad.hsc"});
            EXPECT_EQ(r.status, 1) << c.what << ", " << command;
            EXPECT_NE(r.err.find("plays pattern 2, but the file holds 2 patterns"), std::string::npos)
                << c.what << ": " << r.err;
        }
    }
}

}  // namespace
}  // namespace music_test
