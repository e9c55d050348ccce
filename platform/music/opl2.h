// The one routine that writes an OPL2 register (the register map is
// formats/opl2_registers.h).
#pragma once

#include <cstdint>

namespace platform::opl2 {

// Register select at 388h, data at 389h, each followed by the reads of 388h
// the chip needs before it takes the next access.
void Write(std::uint8_t reg, std::uint8_t value);

inline constexpr int kReadsAfterIndex = 6;
inline constexpr int kReadsAfterData = 35;

}  // namespace platform::opl2
