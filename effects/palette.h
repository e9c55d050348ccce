// The palette module: mode set, retrace wait, DAC entries, fade to black.
// No state between calls, no start-up work; interrupts stay enabled.
#pragma once

#include <cstdint>

#include "effects/vga.h"

namespace effects {

// Mode 3, 80 x 25 colour text, through the BIOS: clears the page, loads the
// default palette and cursor.
void SetTextMode();

// Returns at the start of a vertical retrace, never partway through one.
void WaitRetrace();

// Exactly four port writes: Index to 3C8h, then Red, Green, Blue to 3C9h.
void SetColor(std::uint8_t Index, std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue);

// Index to 3C7h, then three reads of 3C9h.
void GetColor(std::uint8_t Index, std::uint8_t& Red, std::uint8_t& Green, std::uint8_t& Blue);

// All 256 entries to black in 64 display frames, one step per retrace.
void FadeOut();

}  // namespace effects
