// The three inputs of a release, read and checked: each left out is the
// built-in intro's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/introkit/command_line.h"

namespace introkit {

struct ReleaseInputs {
    std::vector<std::uint8_t> picture;  // 4000 bytes
    std::vector<std::uint8_t> credit;   // code page 437
    std::vector<std::uint8_t> module;
};

struct InputsResult {
    ReleaseInputs inputs;
    std::vector<std::string> errors;  // one line each, naming the file and the place
};

InputsResult ReadInputs(const MakeOptions& options);

}  // namespace introkit
