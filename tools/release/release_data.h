// A release's data in the program's segment (formats/release_layout.h):
// the title picture's 4000 bytes, then the credit line as a counted string.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace release {

// `picture` is 4000 bytes, `credit` at most 79 code page 437 characters
// (both checked before).
std::vector<std::uint8_t> InSegmentData(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> credit);

}  // namespace release
