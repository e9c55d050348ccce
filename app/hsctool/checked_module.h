// A module file read and checked, ready to be played.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/hsctool/module_check.h"

namespace hsctool {

struct CheckedModule {
    std::vector<std::uint8_t> bytes;
    SongWalk walk;
};

// Prints the reason to stderr and gives nullopt when the file cannot be
// read or is not a playable module.
std::optional<CheckedModule> LoadModule(const std::string& path);

}  // namespace hsctool
