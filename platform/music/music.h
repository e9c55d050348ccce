// The music component: an HSC-Tracker module player for the OPL2 at
// 388h/389h, clocked by the user timer tick (interrupt 1Ch).
#pragma once

#include <cstdint>

namespace platform {

// Start-up step: the version banner line when the last word of the command
// tail is exactly "/#".
void MusicStartup();

// Silences and resets the chip, fade level 0, playback at the first order
// entry; then takes over vector 1Ch. `module` stays in place, unchanged,
// until StopMusic. Polling 0 and chaining 0 are the intro's settings.
void StartMusic(const std::uint8_t* module, bool polling = false, bool chaining = false);
void FadeMusic();
void StopMusic();
void FreeMusic();

}  // namespace platform
