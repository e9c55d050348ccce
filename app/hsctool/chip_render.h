// hsctool render into a file of the chip's register writes (VGM, DRO).
#pragma once

#include "app/hsctool/command_line.h"
#include "app/hsctool/render_format.h"
#include "tools/module_file/load.h"

namespace hsctool {

// The module's writes for the render's length, written whole to the
// output; the exit status. Without --seconds and --fade-at a VGM file holds
// one pass of the song and loops to where the song repeats.
int RenderChipFile(const CommandLine& line, const module_file::CheckedModule& module, const RenderFormat& format);

}  // namespace hsctool
