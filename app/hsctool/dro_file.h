// The music's register writes as DOSBox's raw OPL capture, version 2.0
// (formats/dro_layout.h), made whole in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "app/hsctool/playback.h"

namespace hsctool {

// Delays in milliseconds, each write at the millisecond its time falls in;
// the format holds no loop. Throws std::runtime_error when more registers
// are written than its code map holds.
std::vector<std::uint8_t> DroFile(const ChipWrites& chip);

}  // namespace hsctool
