// What every module file passes before it is played (hsctool) or built in
// (module_build), and the song's path through its order list.
//
// The player reads the module unchecked, as on DOS, so every file is
// walked first: the song is a fixed path of song positions (jumps, end
// marks, pattern breaks and position jumps all depend on the bytes alone),
// and every pattern on that path must lie inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace module_file {

// One timer tick, 1193182 / 65536 Hz: the unit of SongStep::ticks.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;

struct SongStep {
    int position = 0;  // song position played (after jumps and end marks)
    int pattern = 0;
    int rows = 0;      // rows played before the next position
    long ticks = 0;    // timer ticks those rows last
};

struct SongWalk {
    std::vector<SongStep> pass;  // from the start (position 0) until a position repeats
    int loopStart = 0;           // index in `pass` where playback goes on after it
    long PassTicks() const;
    // The ticks of the steps before loopStart: played once only.
    long TicksBeforeLoop() const;
    // The song `passes` times: the pass, and the loop again passes - 1 times.
    long TicksOfPasses(int passes) const { return PassTicks() + (passes - 1) * (PassTicks() - TicksBeforeLoop()); }
};

struct ModuleCheck {
    std::string error;  // empty: a module the player can play
    std::size_t at = 0;  // with an error: the byte offset it is found at
    SongWalk walk;
};

ModuleCheck CheckModule(std::span<const std::uint8_t> bytes);

// The song's path from song position `start` (0-49) of a module that
// passed CheckModule, as a player that starts there in its start state
// plays it; the error when from there the song leads only to jumps and end
// marks or reaches a pattern beyond the file ("song position 7 plays ...").
ModuleCheck WalkSong(std::span<const std::uint8_t> bytes, int start);

// The error for a file larger than any module, of `size` bytes if known.
std::string TooLargeError(std::optional<std::uint64_t> size);

}  // namespace module_file
