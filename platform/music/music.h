// The music component: an HSC-Tracker module player for the OPL2 at
// 388h/389h, clocked by the user timer tick (interrupt 1Ch).
//
//   state    entered by           tick handler                   fade level
//   Idle     start-up, StopMusic  not installed                  -
//   Playing  StartMusic           one music step per tick        0
//   Fading   first tick after     a fade step, then a music      1-62
//            FadeMusic            step, per tick
//   Faded    63rd fade step       music steps at full            63
//                                 attenuation
//
// None of the operations reports anything; each returns at once.
#pragma once

#include <cstdint>

#include "platform/hw.h"

namespace platform {

// The start-up work of a program that plays music (its platform::Program's
// `startup`, or part of it), after the console's start-up: writes "- "
// and the version banner as one line when the last word of the command
// tail is exactly "/#", and registers StopMusic as an exit procedure so
// that the chip is silent and vector 1Ch is back on every way out.
void MusicStartup();

// Silences and resets all nine channels, fade level 0, fade request
// cleared, playback at the first order entry, the module's start writes;
// last, saves vector 1Ch and puts the tick handler on it. The first row
// plays at the next tick. `module` is the far address of the module's
// first byte; the module stays there, unchanged, until StopMusic, and is
// not checked. Music already playing is stopped first.
//
// `polling` true leaves the vector alone: the caller steps the music with
// PollMusic instead. `chaining` (calling the previous tick handler from the
// music's) is not available in this player; the intro passes 0 for both.
void StartMusic(hw::FarPtr module, bool polling = false, bool chaining = false);

// One music step (and fade step) when started with polling; else nothing.
void PollMusic();

// Sets the fade request; from the next tick on the music fades out in 63
// ticks. In Idle the request is only recorded; StartMusic clears it.
void FadeMusic();

// When playing: vector 1Ch back first, then the chip silenced (every
// channel keyed off, frequency and operator settings cleared), then Idle.
// In Idle: nothing.
void StopMusic();

// The module is never held in dynamically allocated memory: nothing to
// release.
void FreeMusic();

enum class MusicState : std::uint8_t { Idle, Playing, Fading, Faded };
MusicState CurrentMusicState();

// Where the song is, for a player's display: the song position the next
// row step plays (after the order list's jumps and end marks), its pattern
// and the row (all 0 in Idle).
struct MusicPlace {
    std::uint8_t position = 0;
    std::uint8_t pattern = 0;
    std::uint8_t row = 0;
};
MusicPlace CurrentMusicPlace();

// When playing: the next tick plays row 0 of song position `position`
// (0-49, after its jumps and end marks; from there the song must reach
// only patterns within the module, which is not checked); the channels,
// the speed and the fade stay as they are. For a start elsewhere than
// position 0 (right after StartMusic) or a player's seek. Called between
// ticks: with the interrupt flag clear, or where the tick handler cannot
// run meanwhile. In Idle: nothing.
void SetMusicPosition(std::uint8_t position);

}  // namespace platform
