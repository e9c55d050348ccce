// A release's data in the program's segment (formats/release_layout.h):
// the title picture's 4000 bytes, then the credit line as a counted string.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/release/exe_file.h"

namespace release {

// `picture` is 4000 bytes, `credit` at most 79 code page 437 characters
// (both checked before).
std::vector<std::uint8_t> InSegmentData(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> credit);

// Whether the data an EXE carries is a release the intro can show and
// play: the picture and the counted credit line filling the data in the
// program's segment, and a module that passes the module check. Empty when
// it is; else what is wrong and where.
std::string CheckRelease(const ProgramBytes& data);

}  // namespace release
