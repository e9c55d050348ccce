// How long the playing commands play a module: whole passes of the song
// from where it starts, a given length, or until a fade has ended.
#pragma once

#include <optional>
#include <string>

#include "app/hsctool/command_line.h"
#include "sim/types.h"
#include "tools/module_file/load.h"

namespace hsctool {

// The song as the command line plays it: the module's path from position
// 0, or from --start's position. nullopt, with `error` saying why ("--start
// 7: FILE: song position 7 plays pattern 9, ..."), when the song cannot be
// played from there.
std::optional<module_file::SongWalk> SongOf(const CommandLine& line, const std::string& path,
                                            const module_file::CheckedModule& module, std::string& error);

struct SongLength {
    sim::Nanoseconds length = 0;             // of virtual time from StartMusic
    std::optional<sim::Nanoseconds> loop{};  // whole passes: where playback goes on after the last
    bool endless = false;                    // until stopped
    double Seconds() const { return static_cast<double>(length) / sim::kSecond; }
};

// The length, by the first that applies: --seconds; --loops N, N passes
// (at most 3600 s); --fade-at, until the fade has ended; `endless` when
// the caller plays until stopped by default; else one pass, or 600 s of a
// longer one. A pass ends at the tick that plays the first row of the
// position the song repeats from (StartMusic at time 0, the first row at
// tick 1). nullopt, with `error`, when the passes are too long.
// When the first row of `step` of the song's path plays in its `pass`-th
// pass (0 the first; later ones only from the loop's start on), from
// StartMusic.
sim::Nanoseconds StepTime(const module_file::SongWalk& song, int step, int pass);

std::optional<SongLength> LengthOf(const CommandLine& line, const module_file::SongWalk& song, bool endless,
                                   std::string& error);

}  // namespace hsctool
