/*
 * Registers the music's stop for program exit and prints a banner on request. The registration
 * needs no music playing, since StopMusic then returns at once.
 */
#include <string_view>

#include "platform/console.h"
#include "platform/hw.h"
#include "platform/music/last_word.h"
#include "platform/music/music.h"
#include "platform/runtime.h"

namespace platform {
namespace {

constexpr std::string_view kBannerSwitch = "/#";
constexpr std::string_view kBannerLine = "- HSC module player 1.0: OPL2 at 388h, timer tick 1Ch\r\n";

}  // namespace

void MusicStartup() {
    AddExitProcedure(&StopMusic);
    if (LastWord(hw::CommandTail()) == kBannerSwitch) ConWrite(kBannerLine);
}

}  // namespace platform
