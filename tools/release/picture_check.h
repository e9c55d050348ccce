// What the raster bars can show of a release's title picture. They light
// only scan lines 9-344 (effects/raster_bars.h): a cell whose glyph draws
// nothing on those lines (rows 23-25 always, rows 1 and 22 by its shape)
// can never be seen, and a picture with no cell to light is empty.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/picture/diagnostic.h"

namespace release {

// `block`: the picture's 4000 bytes. The findings in text order.
std::vector<picture::Diagnostic> CheckPictureCells(std::span<const std::uint8_t> block);

}  // namespace release
