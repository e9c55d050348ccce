// The fade: what reaches the chip for an operator the music set to
// attenuation `a`, at fade level f (0 full volume .. 63 greatest
// attenuation): 63 - (63 - a) * (63 - f) / 63, rounded down.
#pragma once

#include <cstdint>

#include "formats/opl2_registers.h"

namespace platform::fade {

inline constexpr std::uint8_t kMaxLevel = 63;

// The fields of a 40h register value, the same for every operator.
inline constexpr formats::ByteField kKeyScaleLevel = formats::Opl2Registers::OpKeyScaleLevel(0);
inline constexpr formats::ByteField kAttenuation = formats::Opl2Registers::OpTotalLevel(0);

constexpr std::uint8_t Attenuation(std::uint8_t a, std::uint8_t f) {
    constexpr unsigned kTop = kAttenuation.Max();
    return static_cast<std::uint8_t>(kTop - (kTop - a) * (kMaxLevel - f) / kMaxLevel);
}

// A 40h register value with its attenuation faded and its KSL bits kept.
constexpr std::uint8_t Level(std::uint8_t level, std::uint8_t f) {
    return static_cast<std::uint8_t>((level & kKeyScaleLevel.Mask()) |
                                     Attenuation(level & kAttenuation.Mask(), f));
}

static_assert(Attenuation(17, 0) == 17 && Attenuation(0, kMaxLevel) == 63);
static_assert(Attenuation(0, 1) == 1 && Attenuation(62, 62) == 63);

}  // namespace platform::fade
