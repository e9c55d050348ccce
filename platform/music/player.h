// The HSC-Tracker player: plays a module on the OPL2, one step per timer
// tick. Its whole state is the plain struct below; the module is read in
// place through its far address at every step and is not checked.
#pragma once

#include <array>
#include <cstdint>

#include "formats/hsc_layout.h"
#include "platform/hw.h"

namespace platform::hsc {

struct ChannelState {
    std::uint8_t instrument = 0;
    // Its record, read from the module when the instrument is set.
    std::array<std::uint8_t, formats::hsc::kInstrumentBytes> record{};
    std::uint16_t frequency = 0;    // F-number, 16 bits; slides change it
    std::uint16_t slide = 0;        // slide offset since the last note
    std::uint8_t keyBlock = 0;      // last value written to B0h
    std::uint8_t carrierLevel = 0;  // 40h values as the music set them,
    std::uint8_t modulatorLevel = 0;  // before the fade
};

struct Player {
    hw::FarPtr module;
    std::uint8_t position = 0;  // song position 0-49
    std::uint8_t row = 0;
    std::uint8_t speed = formats::hsc::kStartSpeed;
    std::uint8_t wait = 1;  // ticks until the next row
    std::uint8_t fadeIn = 0;
    bool rhythm = false;
    std::uint8_t drums = 0;  // remembered BDh value
    std::uint8_t fade = 0;   // fade level 0-63
    std::array<ChannelState, formats::hsc::kChannels> channels{};
};

// Every channel keyed off, its frequency and operator settings cleared
// (levels at greatest attenuation, fastest release), drums off.
void SilenceChip();

// The module's start writes; playback at position 0, row 0, fade level 0.
void StartPlayer(Player& player, hw::FarPtr module);

// One timer tick of music: the next row when it is due.
void StepPlayer(Player& player);

// A song position after the order list's jumps and end marks: the one that
// plays a pattern, and that pattern. The module's song must reach a
// pattern from `position`.
struct OrderPlace {
    std::uint8_t position = 0;
    std::uint8_t pattern = 0;
};
OrderPlace ResolvePosition(const Player& player, std::uint8_t position);

// The next tick plays row 0 of song position `position` (0-49, after its
// jumps and end marks); the channels, the speed and the fade stay.
void SeekPlayer(Player& player, std::uint8_t position);

// One fade step: the fade level up by 1 (to 63 at most) and every heard
// operator's attenuation written again at the new level.
void StepFade(Player& player);

}  // namespace platform::hsc
