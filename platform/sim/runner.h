// Runs a program on a simulated PC and reports how it ended.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/runtime.h"
#include "platform/sim/current_machine.h"
#include "sim/machine.h"

namespace platform::sim_target {

// Runs `program` through the run time on `machine`, loaded with its data,
// until it ends; returns the exit code. The machine must not have run a
// program before.
std::uint8_t RunOnMachine(sim::Machine& machine, const platform::Program& program);

// Runs `body` with hw calls going to `machine`, without the run time and
// without program data (for tests of single routines). A program end inside
// returns its exit code; otherwise -1.
int RunBare(sim::Machine& machine, const std::function<void()>& body);

}  // namespace platform::sim_target
