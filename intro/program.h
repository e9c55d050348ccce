// The intro as the run time runs it, on either target.
#pragma once

#include "intro/script.h"
#include "platform/music/music.h"
#include "platform/runtime.h"

namespace intro {

// The music's start-up (its banner line, its exit procedure) before the
// script, with the data of a release (on the host; INTRO.EXE carries its
// own).
constexpr platform::Program ProgramOf(platform::ProgramData data) {
    return {.startup = platform::MusicStartup, .main = RunScript, .data = data};
}

inline constexpr platform::Program kProgram = ProgramOf({});

}  // namespace intro
