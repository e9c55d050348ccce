// introkit make: the inputs checked, then INTRO.EXE, the web page and, when
// asked, the video.
#pragma once

#include <filesystem>

#include "app/introkit/command_line.h"

namespace introkit {

// `program`: the kit's own executable (its files are found beside it).
// Returns the exit status.
int RunMake(const MakeOptions& options, const std::filesystem::path& program);

// The key that ends the raster bars in the video, in virtual seconds.
inline constexpr const char* kVideoKeySeconds = "6";

}  // namespace introkit
