// The files `intro` writes are whole or absent: outputs that cannot be
// written are refused before the run, a write that fails leaves what was
// there, and a run stopped by SIGTERM or SIGINT completes what it recorded.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app_process.h"

namespace {

namespace fs = std::filesystem;

using app_test::Entries;
using app_test::Expand;
using app_test::Field;
using app_test::Output;
using app_test::ReadFile;
using app_test::Result;
using app_test::ScratchDir;

// ---- Refused before the run -------------------------------------------------

struct Unwritable {
    // Becomes the end of the test's name through the generator below, so it must be made of
    // letters, digits or underscores and be unique within the suite.
    const char* name;
    // "@/" stands for the scratch directory, which exists only once the test runs; Expand puts the
    // real path in.
    std::vector<std::string> args;
    std::string message;  // "@/" as in args
    // Found by googletest through the argument's type; failures then print the short name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }
};

// Has no state of its own: each test builds its scratch directory itself, so the cases do not
// affect each other.
class IntroUnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

// Sets up one obstacle of each kind, notes what is in the directory, and expects the same entries
// after the refusal.
TEST_P(IntroUnwritableOutput, IsRefusedWithTheOsReasonAndExit2BeforeTheRun) {
    const ScratchDir dir("unwritable");
    fs::create_directories(dir.Path() / "dir");
    fs::create_directories(dir.Path() / "rec" / "audio.wav");  // in the way of the recording
    std::ofstream(dir / "file") << "a file";
    const std::vector<std::string> before = Entries(dir.Path());

    // The summary named here can be written. Had the run gone ahead in spite of the bad output,
    // summary.json could appear and the comparison of entries would show it.
    std::vector<std::string> args = {"--headless", "--key", "1", "--summary", "@/summary.json"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Result result = app_test::RunIntro(dir, Expand(args, dir));

    EXPECT_EQ(result.status, 2) << result.err;
    // Looks for the message within the error text, so the program's name in front of it does not
    // matter.
    EXPECT_NE(result.err.find(Expand(GetParam().message, dir)), std::string::npos) << result.err;
    EXPECT_EQ(Entries(dir.Path()), before) << "the run took place or left something";
    // Looks inside the directory that was named as an output, where a trial file could have been
    // left.
    EXPECT_TRUE(fs::is_empty(dir.Path() / "dir"));
}

// The reasons are the system's texts: a directory where a file should go, a missing parent, and a
// plain file used as a parent. In the last row @/rec itself is usable and the obstacle is one of
// the files the recording would make in it, so those have to be checked in advance too.
INSTANTIATE_TEST_SUITE_P(
    Intro, IntroUnwritableOutput,
    ::testing::Values(
        Unwritable{"SummaryIsADirectory", {"--summary", "@/dir"}, "--summary: cannot write @/dir: Is a directory"},
        Unwritable{"LogInAMissingDirectory", {"--opl-log", "@/none/opl.txt"},
                   "--opl-log: cannot write @/none/opl.txt: No such file or directory"},
        Unwritable{"SnapshotUnderAFile", {"--snapshot", "1=@/file/bars.png"},
                   "--snapshot: cannot write @/file/bars.png: Not a directory"},
        Unwritable{"RecordIntoAFile", {"--record", "@/file"},
                   "--record: cannot make the directory @/file: Not a directory"},
        Unwritable{"RecordUnderAFile", {"--record", "@/file/rec"},
                   "--record: cannot make the directory @/file/rec: Not a directory"},
        Unwritable{"RecordingInTheWay", {"--record", "@/rec"}, "--record: cannot write @/rec/audio.wav: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A failed write keeps what was there --------------------------------------

struct FailedWrite {
    // Also the test's name suffix, so the same limits on its characters apply.
    const char* name;
    std::vector<std::string> args;
    // The first name is the file the error message must mention. The list is also compared with
    // the whole content of @/out, so it has to be complete and in the order Entries returns.
    std::vector<std::string> kept;  // files in @/out, each holding "previous" before and after
    friend void PrintTo(const FailedWrite& f, std::ostream* os) { *os << f.name; }
};

// Empty, as the parameter carries all that differs between the cases.
class IntroFailedWrite : public ::testing::TestWithParam<FailedWrite> {};

// The outputs pass the check before the run, since the files exist and can be written; the failure
// comes while the run is writing. Exit status 4 tells this apart from the 2 of a refusal.
TEST_P(IntroFailedWrite, LeavesThePreviousFileIntactAndExits4) {
    const ScratchDir dir("failed_write");
    fs::create_directories(dir.Path() / "out");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the program starts.
    for (const auto& name : GetParam().kept) std::ofstream(dir.Path() / "out" / name) << "previous";

    std::vector<std::string> args = {"--headless", "--key", "1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Every file of the run is larger: a 720x400 PNG alone takes more than 800 bytes.
    const Result result = app_test::RunIntro(dir, Expand(args, dir), {.fileSizeLimit = 512});

    EXPECT_EQ(result.status, 4) << result.err;
    // "File too large" is the system's text for passing the size limit, which shows that the write
    // failed for the intended reason. For the recording it is audio.wav that has to be named, not
    // contact.png.
    EXPECT_NE(result.err.find("cannot write " + (dir / "out/") + GetParam().kept[0] + ": File too large"),
              std::string::npos)
        << result.err;
    // The old content can survive only if the new data is not written over the file in place.
    for (const auto& name : GetParam().kept) EXPECT_EQ(ReadFile(dir.Path() / "out" / name), "previous") << name;
    EXPECT_EQ(Entries(dir.Path() / "out"), GetParam().kept) << "a temporary file is left";
}

// Each case asks for a single kind of output, so the error can come from nowhere else. The comma
// before the video case is inside the #if, which keeps the list valid in a build without video.
INSTANTIATE_TEST_SUITE_P(
    Intro, IntroFailedWrite,
    ::testing::Values(FailedWrite{"Snapshot", {"--snapshot", "2=@/out/bars.png"}, {"bars.png"}},
                      FailedWrite{"Recording", {"--record", "@/out"}, {"audio.wav", "contact.png"}},
                      FailedWrite{"OplLog", {"--opl-log", "@/out/opl.txt"}, {"opl.txt"}}
#if QVN_VIDEO
                      ,
                      // Fails on the encoder's thread: the run ends with it, not waiting for the encoder.
                      FailedWrite{"Video", {"--video", "@/out/run.mp4"}, {"run.mp4"}}
#endif
                      ),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Outputs that are one file -----------------------------------------------

struct SameFile {
    // Used as the suffix of the test name, as in the tables above.
    const char* name;
    std::vector<std::string> args;
    // Compared as the complete error output, between "intro: " and a newline, so it has to be
    // exact.
    std::string message;  // "@/" as in args
    friend void PrintTo(const SameFile& s, std::ostream* os) { *os << s.name; }
};

// Shares its suite name with the plain TEST further down; googletest keeps the two apart because
// parameterised suites get the "Intro/" prefix.
class IntroSameFile : public ::testing::TestWithParam<SameFile> {};

// Lays out one file under three names, and a link to a file that does not exist yet, then gives
// two options names that meet in the same place.
TEST_P(IntroSameFile, IsRefusedNamingBothOptionsBeforeAnythingIsWritten) {
    const ScratchDir dir("same_file");
    std::ofstream(dir / "real.txt") << "previous";
    // The link's target is relative and is resolved from the link's own directory, so it points to
    // real.txt in the scratch directory.
    fs::create_symlink("real.txt", dir.Path() / "link.txt");
    fs::create_hard_link(dir.Path() / "real.txt", dir.Path() / "hard.txt");
    // new.txt is not created. Two names for it cannot be matched by comparing existing files; the
    // link has to be followed to the path it would create.
    fs::create_symlink("new.txt", dir.Path() / "dangling");
    const std::vector<std::string> before = Entries(dir.Path());

    std::vector<std::string> args = {"--headless", "--key", "1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Standard output goes to a regular file because "-" and /dev/stdout clash only there; a
    // device may take several outputs, as the test below shows.
    const Result result = app_test::RunIntro(dir, Expand(args, dir), {.out = Output::ToFile(dir / "out.txt")});

    EXPECT_EQ(result.status, 2) << result.err;
    // Equality rather than a search: one message and nothing else, so the run did not start and
    // complain about something further.
    EXPECT_EQ(result.err, "intro: " + Expand(GetParam().message, dir) + "\n");
    // out.txt is there because the redirection creates it, and it must stay empty. A new.txt,
    // s.txt or rec would mean that an output had been opened.
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{"dangling", "hard.txt", "link.txt", "out.txt", "real.txt"}))
        << "something was written";
    EXPECT_EQ(ReadFile(dir.Path() / "real.txt"), "previous");
    EXPECT_EQ(ReadFile(dir.Path() / "out.txt"), "");
}

// The cases go from names that differ only in spelling (@/./s.txt) to names the recording makes
// itself, links, and standard output. The option named first in the message need not be first on
// the command line: --record precedes --snapshot in the arguments but follows it in the text.
INSTANTIATE_TEST_SUITE_P(
    Intro, IntroSameFile,
    ::testing::Values(
        SameFile{"SummaryAndLog", {"--summary", "@/s.txt", "--opl-log", "@/./s.txt"},
                 "--summary @/s.txt: the same file as --opl-log @/./s.txt"},
        SameFile{"TwoSnapshots", {"--snapshot", "3=@/b.png", "--snapshot", "4=@/b.png"},
                 "--snapshot @/b.png: the same file as --snapshot @/b.png"},
        SameFile{"SnapshotInTheRecording", {"--record", "@/rec", "--snapshot", "3=@/rec/contact.png"},
                 "--snapshot @/rec/contact.png: the same file as --record @/rec/contact.png"},
        SameFile{"SnapshotAmongTheFrames", {"--record", "@/rec", "--frames", "--snapshot", "3=@/rec/frame_000003.png"},
                 "--snapshot @/rec/frame_000003.png: a name of the frames of --record @/rec --frames"},
        SameFile{"ThroughALink", {"--summary", "@/link.txt", "--opl-log", "@/real.txt"},
                 "--summary @/link.txt: the same file as --opl-log @/real.txt"},
        SameFile{"ThroughAHardLink", {"--summary", "@/hard.txt", "--opl-log", "@/real.txt"},
                 "--summary @/hard.txt: the same file as --opl-log @/real.txt"},
        SameFile{"ThroughALinkToAFileToBeMade", {"--summary", "@/dangling", "--opl-log", "@/new.txt"},
                 "--summary @/dangling: the same file as --opl-log @/new.txt"},
        SameFile{"StandardOutputByTwoNames", {"--summary", "-", "--opl-log", "/dev/stdout"},
                 "--summary - (standard output): the same file as --opl-log /dev/stdout"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three outputs end in /dev/null, the snapshot by way of standard output. They are one file by
// identity, but a device keeps no content that one output could overwrite for another.
TEST(IntroSameFile, ADeviceTakesAnyNumberOfOutputs) {
    const ScratchDir dir("same_device");
    const Result result = app_test::RunIntro(
        dir, {"--headless", "--key", "1", "--summary", "/dev/null", "--opl-log", "/dev/null", "--snapshot", "1=-"},
        {.out = Output::ToFile("/dev/null")});
    EXPECT_EQ(result.status, 0) << result.err;
}

// ---- What the run did not reach or an earlier run left ------------------------

TEST(IntroSnapshot, ATimeAfterTheEndOfTheRunIsAUsageError) {
    // Second 3 is reached and second 40 is not, so one run shows both that the late snapshot is an
    // error and that the earlier one is kept.
    const ScratchDir dir("snapshot_late");
    const Result result = app_test::RunIntro(dir, {"--headless", "--key", "1", "--snapshot", "3=" + (dir / "bars.png"),
                                                   "--snapshot", "40=" + (dir / "late.png"), "--summary",
                                                   dir / "summary.json"});
    EXPECT_EQ(result.status, 2) << result.err;
    // The second at which the run ended is left open in the pattern, so a change in the program's
    // running time does not break the test.
    EXPECT_TRUE(std::regex_search(result.err, std::regex("intro: --snapshot: at second 40.000, but the run ended at "
                                                         "second [0-9.]+; .*late.png not written\n")))
        << result.err;
    // The summary is still written. Its outcome and exit_code describe the simulated program,
    // which ended normally; status is the exit status of intro itself. Field returns the raw JSON
    // text, hence the quotes around exited.
    const std::string summary = ReadFile(dir.Path() / "summary.json");
    EXPECT_EQ(Field(summary, "outcome"), "\"exited\"");
    EXPECT_EQ(Field(summary, "exit_code"), "0");
    EXPECT_EQ(Field(summary, "status"), "2");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bars.png", "summary.json"}));
}

TEST(IntroRecord, FramesReplaceThoseOfAnEarlierLongerRecordingAll) {
    const ScratchDir dir("frames_again");
    // Accepts exactly six digits, the form the recording uses, so the look-alike files made below
    // are not counted. The order is that of Entries, and the check on the last frame depends on it
    // being ascending.
    const auto frameFiles = [&] {
        std::vector<std::string> frames;
        for (const auto& name : Entries(dir.Path() / "rec")) {
            if (std::regex_match(name, std::regex("frame_[0-9]{6}\\.png"))) frames.push_back(name);
        }
        return frames;
    };
    // Ends with an option that still lacks its value; each run adds its own number of seconds to a
    // copy.
    const std::vector<std::string> record = {"--headless", "--record", dir / "rec", "--frames", "--max-seconds"};
    auto longer = record;
    longer.push_back("0.5");
    // Status 3 is the expected end here, the run being cut off by --max-seconds. An ASSERT, as
    // without the first recording there is nothing to replace.
    ASSERT_EQ(app_test::RunIntro(dir, longer).status, 3);
    const std::size_t before = frameFiles().size();
    // Not the recording's: another name, a longer number with a leading zero.
    const std::vector<std::string> others = {"notes.txt", "frame_99.png", "frame_0000001.png"};
    // Written between the two runs, so they are in the directory when the second one clears away
    // old frames.
    for (const auto& other : others) std::ofstream(dir.Path() / "rec" / other) << "mine";

    auto shorter = record;
    shorter.push_back("0.2");
    const Result result = app_test::RunIntro(dir, shorter);
    EXPECT_EQ(result.status, 3) << result.err;
    const std::vector<std::string> frames = frameFiles();
    // Both are ASSERTs for the lines below: back() needs a frame, and before - frames.size() is
    // unsigned and would wrap around if this run had more frames than the first.
    ASSERT_FALSE(frames.empty());
    ASSERT_LT(frames.size(), before);
    // Pads to six digits. The buffer holds even the largest 64-bit number: 6 + 20 + 4 characters
    // and the terminator make 31 bytes.
    const auto name = [](std::size_t number) {
        char text[32];
        std::snprintf(text, sizeof text, "frame_%06zu.png", number);
        return std::string(text);
    };
    // N different numbers from 0 up, the highest of them N - 1, leave no gap, so this one
    // comparison proves the numbering complete.
    EXPECT_EQ(frames.back(), name(frames.size() - 1)) << "the frames are this run's, numbered from 0";
    // With 35 frames before and 14 now, the message must report 21 removed, frame_000014.png to
    // frame_000034.png.
    EXPECT_NE(result.err.find("intro: --frames: removed " + std::to_string(before - frames.size()) +
                              " frames of an earlier, longer recording from " + (dir / "rec") + " (" +
                              name(frames.size()) + " to " + name(before - 1) + ")\n"),
              std::string::npos)
        << result.err;
    for (const auto& other : others) EXPECT_EQ(ReadFile(dir.Path() / "rec" / other), "mine") << other;
}

// ---- Stopped by a signal ------------------------------------------------------

// A long run that streams its OPL log into a pipe: once the first lines have
// come, the run is under way and gets the signal; the pipe is then read to
// its end, as the run completes its outputs.
TEST(IntroSignal, StopsTheRunWithAValidWavOfWhatWasRendered) {
    // Both signals must end the run in the same way and differ only in the exit status and the
    // name reported.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const ScratchDir dir("signal");
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // The key comes at second 10000 and the limit at 20000 of virtual time, far enough off
        // that the signal, not the program's own end, stops the run. The log is opened through the
        // number of the pipe's write end, which the child therefore has to inherit unchanged.
        const std::vector<std::string> args = {"--headless", "--opl", "fast", "--key", "10000", "--max-seconds", "20000",
                                               "--record", "@/rec", "--summary", "@/summary.json", "--opl-log",
                                               "/dev/fd/" + std::to_string(pipe[1])};
        std::vector<std::string> argv = Expand(args, dir);
        argv.insert(argv.begin(), app_test::kIntro.string());
        // Started directly, not through RunIntro, because the test needs the process id while the
        // run is going on. The parent's copy of the write end is closed right after; while it
        // stayed open, read would never report the end of the pipe.
        test_support::Process intro({.argv = argv, .workingDirectory = dir.Path(), .keepDescriptor = pipe[1]});
        ::close(pipe[1]);

        std::string log;
        char buffer[4096];
        bool signalled = false;
        // A run that neither writes nor ends is left to the time limit.
        pollfd readable{pipe[0], POLLIN, 0};
        // The timeout applies to each wait and not to the whole run; when it passes, poll returns
        // 0 and the loop ends.
        while (::poll(&readable, 1, static_cast<int>(test_support::kDefaultTimeout.count())) > 0) {
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // 0 means that the child has closed its end, which is the normal way out.
            if (n <= 0) break;
            log.append(buffer, static_cast<std::size_t>(n));
            // Sent once, after the first data. Reading goes on afterwards, since a full pipe would
            // block the child before it could complete its files. The child has not been waited
            // for yet, so its process id is still valid.
            if (!signalled) signalled = ::kill(intro.Pid(), signal) == 0;
        }
        ::close(pipe[0]);
        const Result result = intro.Finish();
        const int status = result.status;
        const std::string& err = result.err;
        // Checked after Finish so that the child's error output can be shown.
        ASSERT_TRUE(signalled) << "no OPL log came: " << err;

        // The shell's convention for a process stopped by a signal: 143 for SIGTERM, 130 for
        // SIGINT.
        EXPECT_EQ(status, 128 + signal) << err;
        EXPECT_NE(err.find(strsignal(signal)), std::string::npos) << err;
        const std::string summary = ReadFile(dir.Path() / "summary.json");
        EXPECT_EQ(Field(summary, "outcome"), "\"interrupted\"") << summary;
        // A missing field counts as 0 and fails the next check, instead of making stod throw.
        const double seconds = std::stod(Field(summary, "virtual_seconds").value_or("0"));
        EXPECT_GT(seconds, 1.0);
        EXPECT_LT(seconds, 10000.0) << "the run was not stopped";

        // The WAV is whole: its header's sizes agree with the file, and it
        // holds the run up to where it stopped.
        const std::string wav = ReadFile(dir.Path() / "rec" / "audio.wav");
        // Guards what follows: the header takes 44 bytes, and size() - 44 is unsigned and would
        // wrap around for a shorter file.
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out the first 8 bytes, the tag and the size itself. At offset 40
        // stands the size of the samples alone, without the 44-byte header. Both would be wrong if
        // the header had not been brought up to date when the run was stopped.
        EXPECT_EQ(app_test::Little(wav, 4, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(app_test::Little(wav, 40, 4), wav.size() - 44);
        // Two bytes a sample at 49716 samples a second: 99432 bytes of data are 1 second. The
        // sound may differ from the summary's time by at most a seventieth of a second, about one
        // video frame.
        EXPECT_NEAR((wav.size() - 44) / 2.0 / 49716, seconds, 1.0 / 70);
        EXPECT_TRUE(app_test::ReadPngSize(dir.Path() / "rec" / "contact.png").has_value());
        // The full list of names also shows that no temporary file is left.
        EXPECT_EQ(Entries(dir.Path() / "rec"), (std::vector<std::string>{"audio.wav", "contact.png"}));

        // The log is whole too: every line complete, the last before the end.
        std::istringstream lines(log);
        // A time with six decimals and two hexadecimal bytes; a line cut off in the middle does
        // not match.
        const std::regex line("([0-9]+\\.[0-9]{6}) [0-9A-F]{2} [0-9A-F]{2}");
        std::string text;
        double last = 0;
        while (std::getline(lines, text)) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(text, match, line)) << text;
            last = std::stod(match[1].str());
        }
        EXPECT_FALSE(log.empty());
        // getline also returns a last line that lacks its newline, so a log cut just before it
        // would pass the loop and has to be caught here. `signalled` is set only after data was
        // appended, so the log is not empty at this point.
        EXPECT_EQ(log.back(), '\n');
        EXPECT_LE(last, seconds);
    }
}

}  // namespace
