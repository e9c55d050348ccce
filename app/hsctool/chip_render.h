// hsctool render into a file of the chip's register writes (VGM, DRO).
#pragma once

#include "app/hsctool/command_line.h"
#include "app/hsctool/render_format.h"
#include "tools/module_file/load.h"

namespace hsctool {

struct SongLength;

// The module's writes for `length`, written whole to the output; the exit
// status. A VGM file of whole passes loops to where the song repeats.
int RenderChipFile(const CommandLine& line, const module_file::CheckedModule& module, const RenderFormat& format,
                   const SongLength& length);

}  // namespace hsctool
