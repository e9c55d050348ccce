/*
 * Runs child programs with fork and exec, each in its own process group, and waits for them with a
 * timeout through a pidfd. Wait is the one place that reaps the child and records its status;
 * Running, Kill and the destructor all go through it. RunProcess adds a time limit to one launch,
 * and ProcessOutput builds on that to collect what the program printed.
 */
#include "tests/dos/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dostest {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The child's environment: the inherited one with the launch's changes.
std::vector<std::string> ChildEnvironment(const Launch& launch) {
    std::vector<std::string> result;
    // Gives "PATH" for "PATH=/bin", and the whole text when there is no equals sign.
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool dropped = false;
        for (const auto& unset : launch.unset) dropped = dropped || name(text) == unset;
        // An inherited entry that the launch sets again is dropped, so the name does not appear
        // twice. Names in `unset` affect inherited entries only; the launch's own are appended
        // regardless.
        for (const auto& set : launch.environment) dropped = dropped || name(text) == name(set);
        if (!dropped) result.push_back(text);
    }
    result.insert(result.end(), launch.environment.begin(), launch.environment.end());
    return result;
}

// The pointers refer to the strings' own buffers, so the vector passed in must outlive them
// unchanged. The closing null is the end mark exec needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int OpenOutput(const std::filesystem::path& path) {
    return path.empty() ? open("/dev/null", O_WRONLY) : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
}

}  // namespace

Process::Process(const Launch& launch) {
    if (launch.argv.empty()) throw std::runtime_error("Process: no program");
    // Everything the child needs is made before the fork: between fork and
    // exec it makes only async-signal-safe calls.
    std::vector<std::string> argvStrings = launch.argv;
    std::vector<std::string> envStrings = ChildEnvironment(launch);
    const std::vector<char*> argv = Pointers(argvStrings);
    const std::vector<char*> envp = Pointers(envStrings);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = OpenOutput(launch.output);
    // Duplicating the descriptor lets stdout and stderr share one open file.
    const int err = launch.errors.empty() ? dup(out) : OpenOutput(launch.errors);
    if (in < 0 || out < 0 || err < 0) Fail("open " + launch.output.string());
    const char* directory = launch.workingDirectory.empty() ? nullptr : launch.workingDirectory.c_str();
    pid_ = fork();
    if (pid_ < 0) Fail("fork");
    if (pid_ == 0) {
        // Done before exec, so that whatever the program starts is born into the group.
        setpgid(0, 0);
        // Failures after the fork reach the caller as exit statuses, not exceptions: 126 for the
        // directory, 127 when the program cannot be executed.
        if (directory != nullptr && chdir(directory) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in);
    close(out);
    close(err);
    setpgid(pid_, pid_);  // also here, so that Kill works before the child has run
    // The descriptor becomes readable when the child ends, which lets Wait use poll with a
    // timeout.
    pidfd_ = pidfd_open(pid_, 0);
    if (pidfd_ < 0) Fail("pidfd_open");
}

Process::~Process() {
    Kill();
    if (pidfd_ >= 0) close(pidfd_);
}

bool Process::Wait(Milliseconds timeout) {
    // A reaped child cannot be waited for twice, so later calls rely on the recorded result.
    if (ended_) return true;
    pollfd fd{pidfd_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready < 0) Fail("poll");
    if (ready == 0) return false;
    int status = 0;
    // Does not block, since poll has just reported that the child ended.
    if (waitpid(pid_, &status, 0) != pid_) Fail("waitpid");
    ended_ = true;
    // A child killed by SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // What the child left running in its group goes with it.
    kill(-pid_, SIGKILL);
    return true;
}

bool Process::Running() { return !Wait(Milliseconds(0)); }

void Process::Kill() {
    // Once the child is reaped its number may be reused, so no signal is sent after that.
    if (pid_ <= 0 || ended_) return;
    kill(-pid_, SIGTERM);
    // Gives the group two seconds to finish by itself; when the child ends in time, Wait also
    // kills the rest of its group.
    if (Wait(Milliseconds(2000))) return;
    kill(-pid_, SIGKILL);
    Wait(Milliseconds(5000));
}

std::optional<int> RunProcess(const Launch& launch, Milliseconds timeout) {
    Process process(launch);
    if (!process.Wait(timeout)) {
        process.Kill();
        return std::nullopt;
    }
    return process.Status();
}

std::string ProcessOutput(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          Milliseconds timeout) {
    // Files rather than pipes let the child write any amount while the parent only waits. The
    // arrays must be writable, as mkstemp replaces the X's in place.
    char outPath[] = "/tmp/qvn-stdout-XXXXXX";
    char errPath[] = "/tmp/qvn-stderr-XXXXXX";
    for (char* path : {outPath, errPath}) {
        const int fd = mkstemp(path);
        if (fd < 0) Fail("mkstemp");
        close(fd);
    }
    const Launch launch{argv, environment, {}, {}, outPath, errPath};
    const auto status = RunProcess(launch, timeout);
    auto slurp = [](const char* path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(path);
        return text.str();
    };
    // Both files are read and removed before the status is judged, so a timeout or a failed
    // program leaves none behind.
    const std::string out = slurp(outPath);
    const std::string err = slurp(errPath);
    if (!status) throw std::runtime_error(argv[0] + " timed out");
    if (*status != 0) throw std::runtime_error(argv[0] + " exited with " + std::to_string(*status) + ": " + err);
    return out;
}

}  // namespace dostest
