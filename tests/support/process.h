// Child processes for the tests: the built programs, DOSBox, Xvfb, xdotool,
// nm, cmake. A child gets an argument vector (no shell), a process group of
// its own (a session of its own on a terminal), standard input from
// /dev/null, and a time limit: a child that outlives it fails the test,
// named, and its whole group is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using Milliseconds = std::chrono::milliseconds;

inline constexpr Milliseconds kDefaultTimeout(120000);

// Where a child's standard output or error goes.
struct Output {
    enum class To { Capture, File, AppendToFile, Closed, StandardOutput };
    To to = To::Capture;
    std::filesystem::path path;

    // Kept in memory and handed back in the Result.
    static Output Captured() { return {}; }
    // A file, emptied first (or a device: /dev/null, /dev/full).
    static Output ToFile(std::filesystem::path path) { return {To::File, std::move(path)}; }
    static Output AppendedTo(std::filesystem::path path) { return {To::AppendToFile, std::move(path)}; }
    // No descriptor at all: writes fail with EBADF.
    static Output ClosedStream() { return {To::Closed, {}}; }
    // Standard error only: wherever standard output goes.
    static Output WithStandardOutput() { return {To::StandardOutput, {}}; }
};

struct Launch {
    std::vector<std::string> argv{};           // argv[0]: a path, or a name looked up in PATH
    std::vector<std::string> environment{};    // NAME=VALUE, added to or replacing the inherited ones
    std::vector<std::string> unset{};          // names removed from the inherited environment
    std::filesystem::path workingDirectory{};  // empty: the test's own
    Output out{};
    Output err{};
    // A pseudo-terminal as standard input, output and error in place of the
    // above; what it showed comes back as Result::out.
    bool terminal = false;
    long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored (writes past it fail: EFBIG)
    int keepDescriptor = -1;  // inherited besides 0, 1 and 2 (e.g. a pipe's write end); the others are closed
    Milliseconds timeout = kDefaultTimeout;  // from the start to the end of the child
};

struct Result {
    int status = -1;  // the exit status, or 128 + the signal that ended the child; -1 when it timed out
    bool timedOut = false;
    std::string out{};  // what was captured (or what the terminal showed)
    std::string err{};
};

// The argument vector as one line, for messages.
std::string CommandLine(const std::vector<std::string>& argv);

class Process {
public:
    // Starts the child; throws std::runtime_error when it cannot.
    explicit Process(Launch launch);
    ~Process();  // ends the child's group if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits up to `timeout` for the child to end; true when it has.
    bool Wait(Milliseconds timeout);
    bool Running() { return !Wait(Milliseconds(0)); }
    // The exit status (or 128 + signal) once the child has ended.
    int Status() const { return status_; }
    // Ends the child's group (SIGTERM, then SIGKILL) and reaps the child.
    void Kill();
    // With a terminal: types `text` on it, as keys pressed.
    void Type(std::string_view text);
    // With a terminal: whether it reads lines and echoes them, as a shell
    // leaves it (a program that reads single keys turns both off).
    bool TerminalReadsLines() const;
    // Waits for the end until the launch's time limit, reading the terminal
    // meanwhile; past the limit the test fails naming the command and the
    // group is killed. Then hands back the status and what was captured.
    Result Finish();

private:
    std::string ReadTerminal();

    Launch launch_;
    std::chrono::steady_clock::time_point deadline_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int capturedOut_ = -1;
    int capturedErr_ = -1;
    int terminal_ = -1;  // the pseudo-terminal's master side
    bool ended_ = false;
    int status_ = -1;
};

// Runs a child to its end (Process::Finish).
Result Run(const Launch& launch);

// Runs a child and hands back its standard output; throws std::runtime_error
// naming the command when it exits with a status other than 0 or times out.
std::string OutputOf(const Launch& launch);

}  // namespace test_support
