// The release the intro shows and plays: the data the program was loaded
// with, in the layout of formats/release_layout.h. It is read in place and
// stays unchanged for the whole run.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/hw.h"

namespace intro {

struct Release {
    std::span<const std::uint8_t> TitlePicture;  // 4000 bytes: 80 x 25 cells, every attribute 0
    std::string_view CreditText;                 // at most 79 characters
    hw::FarPtr MusicModule;                      // the module's first byte
};

// From a block in the program's segment and the module's far address.
Release ReleaseFrom(std::span<const std::uint8_t> inSegment, hw::FarPtr module);

// The data this program was loaded with.
inline Release LoadedRelease() { return ReleaseFrom(hw::ProgramData(), hw::ProgramFarData()); }

}  // namespace intro
