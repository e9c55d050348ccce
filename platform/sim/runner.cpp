#include "platform/sim/runner.h"

#include <cassert>

#include "platform/runtime.h"
#include "platform/sim/stack.h"

namespace platform::sim_target {
namespace {

thread_local sim::Machine* current = nullptr;

// Makes `machine` the target of this thread's hw calls for one scope.
class UseMachine {
public:
    explicit UseMachine(sim::Machine& machine) : saved_(current) { current = &machine; }
    ~UseMachine() { current = saved_; }
    UseMachine(const UseMachine&) = delete;
    UseMachine& operator=(const UseMachine&) = delete;

private:
    sim::Machine* saved_;
};

[[noreturn, gnu::noinline]] void Enter(sim::Machine& machine, void (*program)()) {
    SetProgramStack(machine.StackBytes());
    platform::RunProgram(program);
}

}  // namespace

sim::Machine& CurrentMachine() {
    assert(current != nullptr && "hw call with no simulated machine in use");
    return *current;
}

std::uint8_t RunOnMachine(sim::Machine& machine, void (*program)()) {
    UseMachine use(machine);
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
    return -1;
}

}  // namespace platform::sim_target
