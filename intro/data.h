// The built-in release, generated at build time from assets/ (see
// intro/CMakeLists.txt): the intro's default on the host. INTRO.EXE carries
// the same bytes after its code.
#pragma once

#include <cstdint>
#include <span>

#include "intro/program.h"
#include "platform/runtime.h"

namespace intro {

// The data in the program's segment (formats/release_layout.h): the title
// picture from assets/title_picture.txt and the credit line from
// assets/credit_line.txt.
extern const std::span<const std::uint8_t> BuiltInData;

// The HSC-Tracker module built from assets/music.score.
extern const std::span<const std::uint8_t> MusicModule;

inline platform::ProgramData BuiltInRelease() { return {BuiltInData, MusicModule}; }

// The intro with the built-in release.
inline platform::Program BuiltInIntro() { return ProgramOf(BuiltInRelease()); }

}  // namespace intro
