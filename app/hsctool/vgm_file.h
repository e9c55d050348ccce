// The music's register writes as a VGM 1.51 file of one YM3812
// (formats/vgm_layout.h), made whole in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/hsctool/playback.h"

namespace hsctool {

// The GD3 tag's names, in UTF-8 (bytes that are not UTF-8 become U+FFFD);
// their Japanese forms are left empty.
struct VgmNames {
    std::string track;
    std::string game;
    std::string system;
    std::string author;
    std::string date;
    std::string madeBy;
    std::string notes;
};

// Waits in 44100 Hz samples: each write at the sample its time falls in;
// the loop, when `chip` has one, at the sample its time falls in, after
// the writes of earlier times and before the others.
std::vector<std::uint8_t> VgmFile(const ChipWrites& chip, const VgmNames& names);

}  // namespace hsctool
