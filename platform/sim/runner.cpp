/*
 * Makes the machine current, marks where the program's stack begins, runs the code, and turns the
 * ProgramExit thrown by hw::EndProgram into a returned exit code.
 */
#include "platform/sim/runner.h"

#include "platform/sim/stack.h"

namespace platform::sim_target {
namespace {

// Kept out of line so that the stack is measured from a frame entered just for the program.
[[noreturn, gnu::noinline]] void Enter(sim::Machine& machine, const platform::Program& program) {
    SetProgramStack(machine.StackBytes());
    platform::RunProgram(program.startup, program.main);
}

}  // namespace

std::uint8_t RunOnMachine(sim::Machine& machine, const platform::Program& program) {
    const ProgramData& data = program.data;
    UseMachine use(machine, {data.inSegment, data.farBlock.empty() ? hw::FarPtr{} : machine.MapData(data.farBlock)});
    try {
        Enter(machine, program);
    } catch (const ProgramExit& exit) {
        return exit.exitCode;
    }
}

int RunBare(sim::Machine& machine, const std::function<void()>& body) {
    UseMachine use(machine);
    SetProgramStack(machine.StackBytes());
    try {
        body();
    } catch (const ProgramExit& exit) {
        return exit.exitCode;
    }
    // Lies outside the exit codes 0 to 255, so a plain return stays distinguishable.
    return -1;
}

}  // namespace platform::sim_target
