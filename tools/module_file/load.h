// A module file read and checked, ready to be played or described.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/module_file/check.h"

namespace module_file {

struct CheckedModule {
    std::vector<std::uint8_t> bytes;
    SongWalk walk;
};

struct LoadResult {
    CheckedModule module;
    std::string error;  // empty: `module` holds a playable module
};

// The error says which file and why: "cannot read PATH: REASON", or
// "PATH: byte N: not an HSC module: ..." (a path that is no regular file
// with its kind, "PATH (a FIFO): ...").
LoadResult LoadModule(const std::string& path);

// A score file built into a module that passes the check. The error says
// which file and why, as LoadModule's does; a fault of the score's text as
// "PATH:LINE:COLUMN: ...".
LoadResult BuildModule(const std::string& scorePath);

}  // namespace module_file
