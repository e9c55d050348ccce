// Child processes for the DOSBox tests: DOSBox itself, Xvfb, xdotool, nm and
// the simulated PC's `intro`. Each child leads a process group of its own, so
// that ending it also ends whatever it started.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dostest {

using Milliseconds = std::chrono::milliseconds;

struct Launch {
    std::vector<std::string> argv;          // argv[0] is looked up in PATH
    std::vector<std::string> environment;   // NAME=VALUE, added to (or replacing) the inherited ones
    std::vector<std::string> unset;         // names removed from the inherited environment
    std::filesystem::path workingDirectory; // empty: the current one
    std::filesystem::path output;           // stdout (appended to); empty: /dev/null
    std::filesystem::path errors;           // stderr; empty: with stdout
};

class Process {
public:
    // Starts the child; throws std::runtime_error when it cannot.
    explicit Process(const Launch& launch);
    ~Process();  // ends the child's group if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits up to `timeout` for the child to end; true when it has.
    bool Wait(Milliseconds timeout);
    bool Running();
    // The exit status (or 128 + signal) once the child has ended.
    int Status() const { return status_; }
    // Ends the child's group (SIGTERM, then SIGKILL) and reaps the child.
    void Kill();

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

// Runs a child to its end; nullopt when it did not end within `timeout` (it
// is then killed).
std::optional<int> RunProcess(const Launch& launch, Milliseconds timeout);

// Runs a child and returns its standard output; throws std::runtime_error
// when it fails, exits with a status other than 0 or times out.
std::string ProcessOutput(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          Milliseconds timeout);

}  // namespace dostest
