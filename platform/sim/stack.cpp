/*
 * Measures stack use as the distance the host stack has grown downwards from a recorded base,
 * which a handler replaces while it runs.
 */
#include "platform/sim/stack.h"

namespace platform::sim_target {
namespace {

thread_local std::uintptr_t stackBase = 0;
thread_local std::uint16_t stackBytes = 0;

std::uintptr_t Here() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

}  // namespace

std::uint16_t StackFree() {
    if (stackBase == 0) return stackBytes;
    const std::uintptr_t used = stackBase > Here() ? stackBase - Here() : 0;
    // With 2048 bytes, 500 used leave 1548, while 3000 used give 0 instead of a wrapped
    // difference.
    return used >= stackBytes ? 0 : static_cast<std::uint16_t>(stackBytes - used);
}

void SetProgramStack(std::uint16_t bytes) {
    stackBase = Here();
    stackBytes = bytes;
}

HandlerStack::HandlerStack() : savedBase_(stackBase), savedBytes_(stackBytes) {
    stackBase = Here();
    stackBytes = kBytes;
}

HandlerStack::~HandlerStack() {
    stackBase = savedBase_;
    stackBytes = savedBytes_;
}

}  // namespace platform::sim_target
