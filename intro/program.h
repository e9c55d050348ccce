// The intro as the run time runs it, on either target.
#pragma once

#include "intro/script.h"
#include "platform/music/music.h"
#include "platform/runtime.h"

namespace intro {

// The music's start-up (its banner line, its exit procedure) before the
// script.
inline constexpr platform::Program kProgram{.startup = platform::MusicStartup, .main = RunScript};

}  // namespace intro
