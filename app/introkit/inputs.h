// The three inputs of a release, read and checked: each left out is the
// built-in intro's.
#pragma once

#include <string>
#include <vector>

#include "app/introkit/command_line.h"
#include "tools/kit/kit.h"

namespace introkit {

using ReleaseInputs = kit::Release;

struct InputsResult {
    ReleaseInputs inputs;
    std::vector<std::string> errors;  // one line each, naming the file and the place
};

InputsResult ReadInputs(const MakeOptions& options);

}  // namespace introkit
