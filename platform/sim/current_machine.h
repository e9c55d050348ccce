// The simulated PC that this thread's hw calls go to, and how a program's
// end reaches the code that ran it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/hw.h"
#include "sim/machine.h"

namespace platform::sim_target {

// Thrown by hw::EndProgram on the host to unwind to the runner; caught only
// by RunOnMachine and RunBare (platform/sim/runner.h).
struct ProgramExit {
    std::uint8_t exitCode = 0;
};

// The data the program on a machine was loaded with, as hw::ProgramData and
// hw::ProgramFarData give it (the far block mapped on the machine).
struct LoadedData {
    std::span<const std::uint8_t> inSegment;
    hw::FarPtr farBlock;
};

// The machine the hw calls of this thread go to, and its program's data.
sim::Machine& CurrentMachine();
const LoadedData& CurrentData();

// Makes `machine` the target of this thread's hw calls for one scope.
class UseMachine {
public:
    explicit UseMachine(sim::Machine& machine, LoadedData data = {});
    ~UseMachine();
    UseMachine(const UseMachine&) = delete;
    UseMachine& operator=(const UseMachine&) = delete;

private:
    sim::Machine* savedMachine_;
    LoadedData savedData_;
};

}  // namespace platform::sim_target
