// The simulated PC that this thread's hw calls go to, and how a program's
// end reaches the code that ran it.
#pragma once

#include <cstdint>

#include "sim/machine.h"

namespace platform::sim_target {

// Thrown by hw::EndProgram on the host to unwind to the runner; caught only
// by RunOnMachine and RunBare (platform/sim/runner.h).
struct ProgramExit {
    std::uint8_t exitCode = 0;
};

// The machine the hw calls of this thread go to.
sim::Machine& CurrentMachine();

// Makes `machine` the target of this thread's hw calls for one scope.
class UseMachine {
public:
    explicit UseMachine(sim::Machine& machine);
    ~UseMachine();
    UseMachine(const UseMachine&) = delete;
    UseMachine& operator=(const UseMachine&) = delete;

private:
    sim::Machine* saved_;
};

}  // namespace platform::sim_target
