// The VGA as the colour effects program it: DAC, input status, video BIOS
// (formats/vga_registers.h, formats/bios.h).
#pragma once

#include "formats/bios.h"
#include "formats/vga_registers.h"

namespace effects {

using formats::DacColor;
using formats::kDacEntries;
using formats::kMaxComponent;

using formats::kDisplayDisabled;
using formats::kVerticalRetrace;

using formats::BiosAx;
using formats::CursorShape;
using formats::VideoFunction;
using formats::VideoMode;

}  // namespace effects
