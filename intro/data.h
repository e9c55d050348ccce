// The constant data built into the intro. The arrays are generated at build
// time from assets/ (see intro/CMakeLists.txt).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace intro {

// 80 x 25 text cells, character then attribute (every attribute 0).
extern const std::array<std::uint8_t, 4000> TitlePicture;

// The HSC-Tracker module the music component plays.
extern const std::array<std::uint8_t, 20019> MusicModule;

// The credit line the typewriter types.
inline constexpr std::string_view CreditText = "Coded by Quorvane (c) QVN96";

}  // namespace intro
