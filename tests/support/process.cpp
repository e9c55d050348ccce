/*
 * Starts a child program with fork and exec, holds it to a time limit and hands back its status
 * and output. The constructor prepares arguments, environment and descriptors, forks, and keeps a
 * pidfd that Wait polls. Finish is the usual way to the end: it drains the terminal if there is
 * one, waits out what is left of the deadline, kills the group if that runs out, and then reads
 * the captured output. Wait alone reaps the child and sets ended_ and status_, so Kill, Finish and
 * the destructor can follow one another in any order. Run and OutputOf wrap this for a single
 * call.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace test_support {
namespace {

// Reads errno, so it must come straight after the call that failed.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The child's environment: the inherited one with the launch's changes.
std::vector<std::string> ChildEnvironment(const Launch& launch) {
    // An entry without '=' is its own name, since find gives npos and substr then takes the whole
    // string. That lets "HOME" in unset match the inherited "HOME=/root".
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto named = [&](const std::string& other) { return name(other) == name(text); };
        if (std::none_of(launch.unset.begin(), launch.unset.end(), named) &&
            std::none_of(launch.environment.begin(), launch.environment.end(), named)) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), launch.environment.begin(), launch.environment.end());
    return result;
}

// The pointers lead into `strings`, which must stay alive and unchanged until the exec. The null
// at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Both markers are negative, so they cannot be taken for a real descriptor, and the constructor's
// `>= 0` tests leave them out when closing.
constexpr int kNoDescriptor = -1;
constexpr int kAsStandardOutput = -2;

// The descriptor the child gets as a standard stream, opened close-on-exec
// (the child's copy made by dup2 stays open).
int OpenOutput(const Output& output, const char* name) {
    // `name` labels the memory file and the error message, and also tells the two streams apart:
    // only standard error may follow standard output.
    int fd = kNoDescriptor;
    switch (output.to) {
    case Output::To::Capture: fd = memfd_create(name, MFD_CLOEXEC); break;
    case Output::To::File: fd = open(output.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); break;
    case Output::To::AppendToFile:
        fd = open(output.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        break;
    case Output::To::Closed: return kNoDescriptor;
    case Output::To::StandardOutput:
        if (std::string(name) == "stdout") throw std::logic_error("standard output cannot go with itself");
        return kAsStandardOutput;
    }
    if (fd < 0) Fail(std::string("cannot open the child's ") + name + " " + output.path.string());
    return fd;
}

// Reads by explicit offset because the child's writes moved the file position that both processes
// share. A plain read would start at the end of the output and find nothing.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// The child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void StartChild(const Launch& launch, int in, int out, int err, const char* directory, char** argv,
                             char** envp) {
    if (launch.terminal) {
        // A session of its own, with the terminal as its controlling one.
        setsid();
        ioctl(in, TIOCSCTTY, 0);
        // dup2 clears close-on-exec on the copy, so the three standard streams survive the exec
        // while the original descriptor does not.
        for (int fd = 0; fd < 3; ++fd) dup2(in, fd);
    } else {
        setpgid(0, 0);
        dup2(in, 0);
        // Standard output is settled before standard error, because the dup2(1, 2) below copies
        // whatever descriptor 1 has become.
        if (out == kNoDescriptor) close(1);
        else dup2(out, 1);
        if (err == kAsStandardOutput) {
            if (out == kNoDescriptor) close(2);
            else dup2(1, 2);
        } else if (err == kNoDescriptor) {
            close(2);
        } else {
            dup2(err, 2);
        }
    }
    // The outputs were opened before the fork, so their relative paths start from the test's
    // directory, while a relative path in argv[0] starts from this one. A failure shows up as an
    // ordinary exit status of 126.
    if (directory != nullptr && chdir(directory) != 0) _exit(126);
    const int keep = launch.keepDescriptor;
    // Closes everything from 3 up except `keep`, in two ranges. With keep = 7 these are 3 to 6 and
    // 8 upwards; with keep = -1 the first is skipped and the second starts at 3.
    if (keep > 3) close_range(3, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(std::max(keep + 1, 3)), ~0U, 0);
    // No signal blocked or ignored, whatever the test runner does.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Exec keeps an ignored signal ignored, so these two are put back to their default action
    // here; Kill relies on SIGTERM as its first, gentler step.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (launch.fileSizeLimit >= 0) {
        // The default action of SIGXFSZ would end the child. Ignored, which exec preserves, it
        // leaves the write to fail with an error the program can handle.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit), static_cast<rlim_t>(launch.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    execvpe(argv[0], argv, envp);
    // Reached only when exec failed, as for a program that is not found. _exit skips the exit
    // handlers and stream buffers copied from the test process.
    _exit(127);
}

}  // namespace

std::string CommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& word : argv) {
        if (!line.empty()) line += ' ';
        // Empty words are quoted too, so that they remain visible: {"echo", "a b", ""} becomes
        // echo 'a b' ''.
        const bool plain = !word.empty() && word.find_first_of(" \t\n'\"") == std::string::npos;
        line += plain ? word : "'" + word + "'";
    }
    return line;
}

Process::Process(Launch launch) : launch_(std::move(launch)) {
    if (launch_.argv.empty()) throw std::runtime_error("Process: no program");
    // The clock starts here and not in Finish, so time the test spends between the two counts
    // against the limit.
    deadline_ = std::chrono::steady_clock::now() + launch_.timeout;
    // Everything the child needs is made before the fork.
    std::vector<std::string> argvStrings = launch_.argv;
    std::vector<std::string> envStrings = ChildEnvironment(launch_);
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = Pointers(envStrings);
    int in = kNoDescriptor;
    int out = kNoDescriptor;
    int err = kNoDescriptor;
    if (launch_.terminal) {
        if (openpty(&terminal_, &in, nullptr, nullptr, nullptr) != 0) Fail("openpty");
        // Without close-on-exec, another child started meanwhile could inherit these ends and hold
        // the terminal open after this child is gone.
        fcntl(terminal_, F_SETFD, FD_CLOEXEC);
        fcntl(in, F_SETFD, FD_CLOEXEC);
    } else {
        in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in < 0) Fail("open /dev/null");
        out = OpenOutput(launch_.out, "stdout");
        err = OpenOutput(launch_.err, "stderr");
        if (launch_.out.to == Output::To::Capture) capturedOut_ = out;
        if (launch_.err.to == Output::To::Capture) capturedErr_ = err;
    }
    const char* directory = launch_.workingDirectory.empty() ? nullptr : launch_.workingDirectory.c_str();
    pid_ = fork();
    if (pid_ < 0) Fail("fork");
    if (pid_ == 0) StartChild(launch_, in, out, err, directory, argv.data(), envp.data());
    // The parent must give up its copy of the terminal's child side, or ReadTerminal would not see
    // the end when the child closes its own and would wait for the deadline.
    close(in);
    if (out >= 0 && out != capturedOut_) close(out);
    if (err >= 0 && err != capturedErr_) close(err);
    // Also here, so that Kill works before the child has run. (A child on a
    // terminal makes a session of its own, which it cannot once it leads a
    // group.)
    if (!launch_.terminal) setpgid(pid_, pid_);
    // A pidfd becomes readable when the process ends, which lets Wait use poll with a timeout.
    pidfd_ = pidfd_open(pid_, 0);
    if (pidfd_ < 0) Fail("pidfd_open");
}

Process::~Process() {
    Kill();
    for (const int fd : {pidfd_, capturedOut_, capturedErr_, terminal_}) {
        if (fd >= 0) close(fd);
    }
}

// After a false return nothing has changed and it may be called again; after a true one, later
// calls return at once. The timeout must not be negative, which poll would take as no limit.
bool Process::Wait(Milliseconds timeout) {
    if (ended_) return true;
    pollfd fd{pidfd_, POLLIN, 0};
    int ready;
    do {
        ready = poll(&fd, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) Fail("poll");
    if (ready == 0) return false;
    // What the child left running in its group goes with it.
    kill(-pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) Fail("waitpid");
    ended_ = true;
    // An exit status of 3 stays 3, while an end by SIGKILL (9) becomes 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// Does nothing once the child has been reaped, because its ID may by then belong to another
// process.
void Process::Kill() {
    if (pid_ <= 0 || ended_) return;
    // The group, or the child alone while it has yet to make its session.
    auto signal = [this](int number) {
        if (kill(-pid_, number) != 0) kill(pid_, number);
    };
    signal(SIGTERM);
    if (Wait(Milliseconds(2000))) return;
    signal(SIGKILL);
    Wait(Milliseconds(5000));
}

void Process::Type(std::string_view text) {
    if (terminal_ < 0) throw std::runtime_error("Type: no terminal");
    // A write may take only part of the text, so the rest is offered again until none is left.
    while (!text.empty()) {
        const ssize_t n = write(terminal_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("write to the terminal");
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool Process::TerminalReadsLines() const {
    termios modes{};
    if (terminal_ < 0 || tcgetattr(terminal_, &modes) != 0) throw std::runtime_error("no terminal's modes");
    return (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

// Collects what the terminal shows until the child's side is closed or the deadline passes. The
// time left is worked out anew for each poll, so a child that keeps writing cannot stretch the
// limit.
std::string Process::ReadTerminal() {
    std::string text;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline_ - std::chrono::steady_clock::now());
        pollfd fd{terminal_, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(std::max<Milliseconds::rep>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return text;  // the time is up: Finish says so
        const ssize_t n = read(terminal_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;  // EIO once the child has ended and closed its side
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

Result Process::Finish() {
    Result result;
    // The terminal is read before waiting, since its buffer is small and a child that fills it
    // would block and not end.
    if (terminal_ >= 0) result.out = ReadTerminal();
    // May be negative after a long read, hence the clamp to 0 below, which still notices a child
    // that has already ended.
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (!Wait(std::max(left, Milliseconds(0)))) {
        result.timedOut = true;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(launch_.timeout).count());
        ADD_FAILURE() << CommandLine(launch_.argv) << " did not end within " << seconds
                      << " s; its process group was killed";
        Kill();
    } else {
        result.status = status_;
    }
    // Read after the child has ended or been killed, so a timed-out run also hands back what it
    // had written so far.
    if (capturedOut_ >= 0) result.out = ReadAll(capturedOut_);
    if (capturedErr_ >= 0) result.err = ReadAll(capturedErr_);
    return result;
}

Result Run(const Launch& launch) { return Process(launch).Finish(); }

std::string OutputOf(const Launch& launch) {
    // A timeout is tested before the status, which is -1 in that case and would give a misleading
    // message.
    const Result result = Run(launch);
    const std::string command = CommandLine(launch.argv);
    if (result.timedOut) throw std::runtime_error(command + " timed out");
    if (result.status != 0) {
        throw std::runtime_error(command + " exited with " + std::to_string(result.status) + ": " + result.err);
    }
    return result.out;
}

}  // namespace test_support
