/*
 * Keeps the machine and program data behind this thread's hw calls in two thread-local variables;
 * UseMachine swaps in new values and its destructor puts the old ones back, so scopes can nest.
 */
#include "platform/sim/current_machine.h"

#include <cassert>

namespace platform::sim_target {
namespace {

thread_local sim::Machine* current = nullptr;
thread_local LoadedData currentData;

}  // namespace

sim::Machine& CurrentMachine() {
    assert(current != nullptr && "hw call with no simulated machine in use");
    return *current;
}

const LoadedData& CurrentData() { return currentData; }

UseMachine::UseMachine(sim::Machine& machine, LoadedData data) : savedMachine_(current), savedData_(currentData) {
    current = &machine;
    currentData = data;
}

UseMachine::~UseMachine() {
    current = savedMachine_;
    currentData = savedData_;
}

}  // namespace platform::sim_target
