// The intro's script: every step a call with constant arguments, in order.
#include "intro/script.h"

#include "effects/palette.h"
#include "effects/raster_bars.h"
#include "effects/screen.h"
#include "intro/release.h"
#include "platform/console.h"
#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/runtime.h"
#include "text_effects/close_screen.h"
#include "text_effects/typewriter.h"

namespace intro {
namespace {

constexpr std::uint16_t kBarColorIndex = 7;
constexpr std::uint16_t kPauseMs = 500;
constexpr std::uint16_t kTextPageOffset = 0;
constexpr std::uint16_t kFadeCheckMs = 10;

bool screenHandedBack = false;

// The music ends in its fade, not in a cut: a credit line shorter than
// about 25 characters is typed before the 63 ticks of the fade are over,
// and the black screen waits for them. (The built-in line's steps outlast
// the fade: nothing is waited for.)
void WaitForTheMusicFade() {
    for (;;) {
        const platform::MusicState state = platform::CurrentMusicState();
        if (state == platform::MusicState::Faded || state == platform::MusicState::Idle) return;
        platform::WaitMilliseconds(kFadeCheckMs);
    }
}

// On an early end (Ctrl-Break, Ctrl-C, a run-time error) once the script
// has begun to change the screen: the music stopped, then mode 3 again, so
// that DOS shows what follows in its standard colours with the cursor on.
// The normal end hands the screen back itself.
void HandBackScreen() {
    if (screenHandedBack) return;
    platform::StopMusic();
    effects::SetTextMode();
}

}  // namespace

void RunScript() {
    platform::CheckStack(0);
    const Release data = LoadedRelease();
    screenHandedBack = false;  // as at start-up, also for another run on the host
    platform::AddExitProcedure(HandBackScreen);
    effects::SetCursorHidden(true);                          // 1: DOS screen's cursor off
    effects::FadeOut();                                      // 2: DOS screen to black
    effects::SetTextMode();                                  // 3: 80 x 25 colour text
    platform::StartMusic(data.MusicModule);                  // 4: music from the next tick
    hw::CopyToVideo(kTextPageOffset, data.TitlePicture);     // 5: the logo, black on black
    effects::RasterBars(kBarColorIndex);                     // 6: bars until a key
    platform::WaitMilliseconds(kPauseMs);                    // 7
    text_effects::CloseScreen();                             // 8: the closing wipe
    platform::FadeMusic();                                   // 9: music fades over 63 ticks
    effects::SetCursorHidden(true);                          // 10
    text_effects::TypeText(1, 1, data.CreditText);           // 11: the credit line
    platform::WaitMilliseconds(kPauseMs);                    // 12
    effects::FadeOut();                                      // 13: to black
    WaitForTheMusicFade();
    effects::SetTextMode();                                  // 14: standard palette, cursor
    platform::StopMusic();                                   // 15: vector back, chip silent
    screenHandedBack = true;
    platform::FreeMusic();                                   // 16
}                                                            // 17: exit code 0 (run time)

}  // namespace intro
