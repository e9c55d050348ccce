// The fade: what reaches the chip for an operator the music set to
// attenuation `a`, at fade level f (0 full volume .. 63 greatest
// attenuation): 63 - (63 - a) * (63 - f) / 63, rounded down.
#pragma once

#include <cstdint>

#include "platform/music/opl2.h"

namespace platform::fade {

inline constexpr std::uint8_t kMaxLevel = 63;

constexpr std::uint8_t Attenuation(std::uint8_t a, std::uint8_t f) {
    constexpr unsigned kTop = opl2::kMaxAttenuation;
    return static_cast<std::uint8_t>(kTop - (kTop - a) * (kMaxLevel - f) / kMaxLevel);
}

// A 40h register value with its attenuation faded and its KSL bits kept.
constexpr std::uint8_t Level(std::uint8_t level, std::uint8_t f) {
    return static_cast<std::uint8_t>((level & opl2::kKeyScaleLevelBits) |
                                     Attenuation(level & opl2::kAttenuationBits, f));
}

static_assert(Attenuation(17, 0) == 17 && Attenuation(0, kMaxLevel) == 63);
static_assert(Attenuation(0, 1) == 1 && Attenuation(62, 62) == 63);

}  // namespace platform::fade
