#include "platform/sim/current_machine.h"

#include <cassert>

namespace platform::sim_target {
namespace {

thread_local sim::Machine* current = nullptr;

}  // namespace

sim::Machine& CurrentMachine() {
    assert(current != nullptr && "hw call with no simulated machine in use");
    return *current;
}

UseMachine::UseMachine(sim::Machine& machine) : saved_(current) { current = &machine; }

UseMachine::~UseMachine() { current = saved_; }

}  // namespace platform::sim_target
