// The tests' child processes: what each child is given, and the time limit
// that fails the test and ends the child's whole process group.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

using test_support::Launch;
using test_support::Milliseconds;
using test_support::Output;
using test_support::Result;
using test_support::ScratchDir;

// The shell takes the script as the one argument after -c, so the cases can use pipes,
// redirections and several commands. Fields of Launch not named here keep their defaults until a
// case changes them.
Launch Shell(const std::string& script) { return {.argv = {"/bin/sh", "-c", script}}; }

// The cases below fill this by position, so a field added in the middle would shift the values
// after it; a new one belongs at the end with a default, as log has.
struct ChildCase {
    const char* name;
    std::string script;
    // Called in the test process before the child starts, so it can write files and set variables
    // as well as change the launch. An empty function, given as {}, is skipped.
    std::function<void(Launch&, const ScratchDir&)> setUp;
    // The exit code, or 128 plus the signal number for a child ended by one: SIGTERM is 15, so
    // EndedByASignal expects 143. A program that can't be found gives 127.
    int status;
    // Compared whole, byte for byte. A terminal turns a newline into "\r\n", hence the ending
    // OnATerminal expects.
    std::string out;
    std::string err;      // a part of standard error
    std::string log = {};  // what the file "log" in the scratch directory holds afterwards, when set
    // GoogleTest finds this through the argument's type and prints the case by name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }
};

class Child : public ::testing::TestWithParam<ChildCase> {};

TEST_P(Child, GetsWhatItsLaunchAsksFor) {
    const ChildCase& c = GetParam();
    const ScratchDir dir("process");
    Launch launch = Shell(c.script);
    if (c.setUp) c.setUp(launch, dir);
    const Result result = test_support::Run(launch);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    if (!c.log.empty()) {
        EXPECT_EQ(test_support::ReadFile(dir.Path() / "log"), c.log);
    }
}

// The name of a case becomes part of the test's name, so it has to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Process, Child,
    ::testing::Values(
        ChildCase{"OutputAndErrorCapturedApart", "echo out; echo err >&2; exit 3", {}, 3, "out\n", "err\n"},
        ChildCase{"InputIsEmpty", "cat; echo end", {}, 0, "end\n", ""},
        ChildCase{"OutputToAFileEmptiedFirst", "echo out",
                  [](Launch& l, const ScratchDir& dir) {
                      // The temporary stream is closed at the end of the statement, so the text is
                      // on disk before the child starts. It is longer than "out\n", so a file that
                      // was not emptied would show leftovers.
                      std::ofstream(dir / "log") << "what was there before\n";
                      l.out = Output::ToFile(dir / "log");
                  },
                  0, "", "", "out\n"},
        ChildCase{"ErrorWithOutputAppendedToAFile", "echo out; echo err >&2",
                  [](Launch& l, const ScratchDir& dir) {
                      std::ofstream(dir / "log") << "before\n";
                      l.out = Output::AppendedTo(dir / "log");
                      l.err = Output::WithStandardOutput();
                  },
                  0, "", "", "before\nout\nerr\n"},
        ChildCase{"OutputClosed", "test -e /proc/self/fd/1 || echo closed >&2",
                  [](Launch& l, const ScratchDir&) { l.out = Output::ClosedStream(); }, 0, "", "closed"},
        ChildCase{"OutputToAFullDevice", "echo x || echo full >&2",
                  [](Launch& l, const ScratchDir&) { l.out = Output::ToFile("/dev/full"); }, 0, "", "full"},
        ChildCase{"FileSizeLimit", "head -c 2000 /dev/zero > big",
                  [](Launch& l, const ScratchDir& dir) {
                      // head writes 2000 bytes against a limit of 1000. Passing the limit normally
                      // kills with SIGXFSZ; the expected status 1 and message mean head saw a
                      // failed write instead.
                      l.fileSizeLimit = 1000;
                      l.workingDirectory = dir.Path();
                  },
                  1, "", "File too large"},
        ChildCase{"EnvironmentInheritedAddedReplacedAndUnset",
                  "echo \"$QVN_KEPT|$QVN_ADDED|$HOME|${QVN_DROPPED-none}\"",
                  [](Launch& l, const ScratchDir&) {
                      ::setenv("QVN_KEPT", "kept", 1);
                      ::setenv("QVN_DROPPED", "dropped", 1);
                      l.environment = {"QVN_ADDED=1", "HOME=/nowhere"};
                      // The script's ${QVN_DROPPED-none} gives "none" only for a variable that is
                      // unset, not for one set to nothing, so emptying it would not pass.
                      l.unset = {"QVN_DROPPED"};
                  },
                  0, "kept|1|/nowhere|none\n", ""},
        ChildCase{"WorkingDirectory", "cat log",
                  [](Launch& l, const ScratchDir& dir) {
                      std::ofstream(dir / "log") << "here\n";
                      l.workingDirectory = dir.Path();
                  },
                  0, "here\n", ""},
        ChildCase{"OnATerminal", "test -t 0 && test -t 1 && test -t 2 && echo terminal",
                  [](Launch& l, const ScratchDir&) { l.terminal = true; }, 0, "terminal\r\n", ""},
        ChildCase{"EndedByASignal", "kill -TERM $$", {}, 128 + SIGTERM, "", ""},
        ChildCase{"NotFound", "", [](Launch& l, const ScratchDir&) { l.argv = {"/nonexistent/program"}; }, 127,
                  "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The child and what it starts hold a pipe's write end: the pipe ends once
// all of them are gone.
class ProcessGroup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(pipe_), 0); }
    // Closes the read end only. Ended closes the write end, so each test of this fixture calls it
    // once.
    void TearDown() override { ::close(pipe_[0]); }

    Launch Holding(const std::string& script) {
        Launch launch = Shell(script);
        // Background processes of the script inherit the descriptor too, so one survivor is enough
        // to keep the pipe open.
        launch.keepDescriptor = pipe_[1];
        return launch;
    }
    // Closes this process's write end and waits a while for the pipe to end.
    bool Ended() {
        ::close(pipe_[1]);
        pollfd ended{pipe_[0], POLLIN, 0};
        char byte;
        // With nothing ever written, poll returns 1 only when the last write end closes; read
        // giving 0 confirms the end. After 5 s poll returns 0 and the answer is false.
        return ::poll(&ended, 1, 5000) == 1 && ::read(pipe_[0], &byte, 1) == 0;
    }

private:
    int pipe_[2] = {-1, -1};
};

TEST_F(ProcessGroup, PastTheTimeLimitTheTestFailsNamingTheCommandAndTheGroupIsKilled) {
    // Both sleeps outlast the 100 ms limit and the 5 s wait in Ended, so the pipe can end in time
    // only if both were killed.
    Launch launch = Holding("sleep 60 & sleep 60");
    launch.timeout = Milliseconds(100);
    Result result;
    // The macro catches the failure that Run reports and passes only if there is exactly one,
    // holding this text. The result is declared outside so that it can be checked afterwards.
    EXPECT_NONFATAL_FAILURE(result = test_support::Run(launch),
                            "/bin/sh -c 'sleep 60 & sleep 60' did not end within 0.1 s");
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.status, -1);
    EXPECT_TRUE(Ended()) << "a process of the group still runs";
}

TEST_F(ProcessGroup, WhatTheChildLeavesRunningEndsWithIt) {
    // The shell exits with 5 at once while its background sleep would hold the pipe for 60 s.
    const Result result = test_support::Run(Holding("sleep 60 & exit 5"));
    EXPECT_EQ(result.status, 5);
    EXPECT_TRUE(Ended()) << "the child's own child still runs";
}

TEST(ProcessOutputOf, IsTheOutputOrAnErrorNamingTheCommandAndWhatItSaid) {
    EXPECT_EQ(test_support::OutputOf(Shell("echo hello")), "hello\n");
    try {
        test_support::OutputOf(Shell("echo no >&2; exit 4"));
        // Reached only if OutputOf returns instead of throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "/bin/sh -c 'echo no >&2; exit 4' exited with 4: no\n");
    }
}

}  // namespace
