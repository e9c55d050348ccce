// Runs a program on a simulated PC and reports how it ended.
#pragma once

#include <cstdint>
#include <functional>

#include "sim/machine.h"

namespace platform::sim_target {

// Thrown by hw::EndProgram on the host to unwind to the runner; caught only
// by RunOnMachine (app/ and tests call that).
struct ProgramExit {
    std::uint8_t exitCode = 0;
};

// The machine the hw calls of this thread go to.
sim::Machine& CurrentMachine();

// Runs `program` through the run time on `machine` until it ends; returns the
// exit code. The machine must not have run a program before.
std::uint8_t RunOnMachine(sim::Machine& machine, void (*program)());

// Runs `body` with hw calls going to `machine`, without the run time (for
// tests of single routines). A program end inside returns its exit code;
// otherwise -1.
int RunBare(sim::Machine& machine, const std::function<void()>& body);

}  // namespace platform::sim_target
