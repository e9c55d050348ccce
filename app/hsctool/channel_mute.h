// Channels of the module kept from sounding (hsctool --mute, --solo): the
// writes that would key them on reach the chip with those bits cleared,
// so that the rest of the song plays as it would.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/opl2_registers.h"

namespace hsctool {

// Channels 0-8, as hsctool info and dump number them.
using Channels = std::bitset<formats::Opl2Registers::kChannels>;

// "0,2-4": channels and ranges of them, separated by commas; nullopt when
// `text` is not such a list.
std::optional<Channels> ParseChannels(std::string_view text);

// What a write of `value` to `reg` becomes with the `muted` channels kept
// silent: their key-on bits in B0h-B8h cleared, and in BDh those of the
// drums they play in rhythm mode (6 the bass drum, 7 the snare drum and
// the hi-hat, 8 the tom-tom and the top cymbal).
std::uint8_t MutedWrite(std::uint8_t reg, std::uint8_t value, Channels muted);

}  // namespace hsctool
