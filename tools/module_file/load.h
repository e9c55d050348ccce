// A module read and checked, ready to be played or described: from bytes
// (a module file's, or a score's text built into one), and from a file by
// its path, a thin reader over those.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/module_file/check.h"

namespace module_file {

struct CheckedModule {
    std::vector<std::uint8_t> bytes;
    SongWalk walk;
};

// From bytes: the fault without a file's name.
struct ModuleResult {
    CheckedModule module;
    std::string error;  // empty: `module` holds a playable module
    // Where in a score's text the fault is (from 1); 0 for a fault that is
    // at a byte of a module, which the error names ("byte N: ...").
    int line = 0;
    int column = 0;
};

// A module file's bytes, checked: a fault as "byte N: not an HSC module: ...".
ModuleResult LoadModuleBytes(std::span<const std::uint8_t> bytes);

// A score's text built into a module that passes the check.
ModuleResult BuildModuleBytes(std::string_view score);

// "WHERE:LINE:COLUMN: ERROR" for a fault in a score's text, the form
// compilers and editors understand; else "WHERE: ERROR".
std::string Located(const std::string& where, const ModuleResult& result);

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
