/*
 * Drives one HSC player from the timer tick on vector 1Ch or, when started with polling, from the
 * caller's PollMusic. Both ways end in MusicStep and share the single `music` object. StartMusic
 * prepares chip and player before a step can come, and StopMusic undoes it.
 */
#include "platform/music/music.h"

#include "platform/hw.h"
#include "platform/music/fade.h"
#include "platform/music/player.h"

namespace platform {
namespace {

constexpr std::uint8_t kTimerTickVector = 0x1C;

struct Component {
    bool playing = false;
    bool polling = false;
    hw::FarPtr savedVector;
    // The one byte the script and the tick handler share.
    volatile std::uint8_t fadeRequest = 0;
    hsc::Player player;
};

Component music;

void MusicStep() {
    // The fade goes first, so that a row played in the same tick already writes its levels at the
    // new fade level.
    if (music.fadeRequest != 0) hsc::StepFade(music.player);
    hsc::StepPlayer(music.player);
}

void OnTimerTick(hw::InterruptFrame&) { MusicStep(); }

}  // namespace

void StartMusic(hw::FarPtr module, bool polling, bool /*chaining*/) {
    StopMusic();
    hsc::SilenceChip();
    music.fadeRequest = 0;
    hsc::StartPlayer(music.player, module);
    music.polling = polling;
    music.playing = true;
    if (polling) return;
    // A tick may come as soon as the vector is set, so the player is complete by then.
    music.savedVector = hw::GetVector(kTimerTickVector);
    hw::SetVector(kTimerTickVector, hw::HandlerEntry(kTimerTickVector, &OnTimerTick));
}

void PollMusic() {
    if (music.playing && music.polling) MusicStep();
}

void FadeMusic() { music.fadeRequest = 1; }

void StopMusic() {
    if (!music.playing) return;
    // A polled start saved no vector, so there is none to put back.
    if (!music.polling) hw::SetVector(kTimerTickVector, music.savedVector);
    hsc::SilenceChip();
    music.playing = false;
}

void FreeMusic() {}

MusicState CurrentMusicState() {
    if (!music.playing) return MusicState::Idle;
    const std::uint8_t f = music.player.fade;
    if (f == 0) return MusicState::Playing;
    return f < fade::kMaxLevel ? MusicState::Fading : MusicState::Faded;
}

MusicPlace CurrentMusicPlace() {
    if (!music.playing) return {};
    const hsc::OrderPlace at = hsc::ResolvePosition(music.player, music.player.position);
    return {at.position, at.pattern, music.player.row};
}

void SetMusicPosition(std::uint8_t position) {
    if (music.playing) hsc::SeekPlayer(music.player, position);
}

}  // namespace platform
