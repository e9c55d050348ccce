// What the bytes-in readers of load.h share with the path readers over
// them: the limits past which bytes are no module or score.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/module_file/load.h"

namespace module_file {

// Far above any score of 50 patterns, however richly commented.
inline constexpr std::size_t kLargestScore = 16 * 1024 * 1024;

// The faults of a file larger than any module (of `size` bytes if known)
// and than any score.
ModuleResult ModuleTooLarge(std::optional<std::uint64_t> size);
ModuleResult ScoreTooLarge();

}  // namespace module_file
