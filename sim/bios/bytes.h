// The two bytes of a word, as the BIOS functions take and give them in the
// halves of a register (AH function, AL argument, DH row, DL column, ...).
#pragma once

#include <cstdint>

namespace sim::bios {

constexpr std::uint8_t High(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
constexpr std::uint8_t Low(std::uint16_t w) { return static_cast<std::uint8_t>(w); }
constexpr std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

}  // namespace sim::bios
