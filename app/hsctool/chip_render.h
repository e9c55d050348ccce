// hsctool render into a file of the chip's register writes (VGM, DRO).
#pragma once

#include <optional>

#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/render_format.h"
#include "tools/module_file/load.h"

namespace hsctool {

// The module's writes as `playing` plays it, written whole to the target's
// output; the exit status. A VGM file loops to `loop` when given.
int RenderChipFile(const RenderTarget& target, const module_file::CheckedModule& module, const RenderFormat& format,
                   const Playing& playing, std::optional<sim::Nanoseconds> loop);

}  // namespace hsctool
