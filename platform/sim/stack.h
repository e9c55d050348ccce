// The program's stack on the host: measured on the host's own stack, from
// the frame where the program (or an interrupt handler) was entered, against
// the size the machine gives the program. Host frames are larger than the
// real-mode ones, so the figure is an upper bound of what DOS would use.
#pragma once

#include <cstdint>

namespace platform::sim_target {

std::uint16_t StackFree();

// The program's stack starts here, `bytes` long.
void SetProgramStack(std::uint16_t bytes);

// While an interrupt handler runs it has a stack of its own, as on DOS.
class HandlerStack {
public:
    static constexpr std::uint16_t kBytes = 2048;
    HandlerStack();
    ~HandlerStack();
    HandlerStack(const HandlerStack&) = delete;
    HandlerStack& operator=(const HandlerStack&) = delete;

private:
    std::uintptr_t savedBase_;
    std::uint16_t savedBytes_;
};

}  // namespace platform::sim_target
