/*
 * Turns the command line's options and the song's tick counts into virtual times: when a step
 * plays, how long playback lasts and where it loops. Times that fall on a row go through
 * AfterTicks, which adds the one tick before the first row, so that loop points, pass ends and
 * step times agree to the tick.
 */
#include "app/hsctool/song_length.h"

#include <algorithm>
#include <cstdio>

#include "app/hsctool/playback.h"
#include "sim/pic_timer/timer_tick.h"

namespace hsctool {
namespace {

constexpr double kLongestDefault = 600;  // seconds of a pass played by default
constexpr double kLongest = 3600;
constexpr double kFadedTail = 0.25;  // after the fade, for the last release

sim::Nanoseconds Time(double seconds) { return static_cast<sim::Nanoseconds>(seconds * sim::kSecond); }

// When the tick that plays the first row after `ticks` ticks of rows falls.
sim::Nanoseconds AfterTicks(long ticks) { return sim::timer::TickTime(static_cast<std::uint64_t>(1 + ticks)); }

}  // namespace

std::optional<module_file::SongWalk> SongOf(const CommandLine& line, const std::string& path,
                                            const module_file::CheckedModule& module, std::string& error) {
    // Without --start the walk made when the module was checked is copied; otherwise the module's
    // bytes are walked anew from the given position.
    if (!line.start) return module.walk;
    module_file::ModuleCheck from = module_file::WalkSong(module.bytes, *line.start);
    if (!from.error.empty()) {
        error = "--start " + std::to_string(*line.start) + ": " + path + ": " + from.error;
        return std::nullopt;
    }
    return std::move(from.walk);
}

// Sums whole passes, then the steps ahead of `step` in its own pass. With loopStart 2, step 4 of
// pass 1 comes after one pass plus the ticks of steps 2 and 3.
sim::Nanoseconds StepTime(const module_file::SongWalk& song, int step, int pass) {
    long ticks = pass == 0 ? 0 : song.TicksOfPasses(pass);
    for (int i = pass == 0 ? 0 : song.loopStart; i < step; ++i) ticks += song.pass[static_cast<std::size_t>(i)].ticks;
    return AfterTicks(ticks);
}

std::optional<SongLength> LengthOf(const CommandLine& line, const module_file::SongWalk& song, bool endless,
                                   std::string& error) {
    if (line.seconds) return SongLength{.length = Time(*line.seconds)};
    const sim::Nanoseconds loop = AfterTicks(song.TicksBeforeLoop());
    if (line.loops) {
        const sim::Nanoseconds passes = AfterTicks(song.TicksOfPasses(*line.loops));
        if (passes > Time(kLongest)) {
            char text[120];
            std::snprintf(text, sizeof text, "--loops %d: %.0f s of music, more than %.0f", *line.loops,
                          static_cast<double>(passes) / sim::kSecond, kLongest);
            error = text;
            return std::nullopt;
        }
        // With --fade-at the length stays that of the passes, but no loop point is given.
        return SongLength{.length = passes, .loop = line.fadeAt ? std::nullopt : std::optional(loop)};
    }
    // The cap applies to the sum: a fade starting less than its own length and tail before 3600 s
    // is cut off at 3600 s.
    if (line.fadeAt) return SongLength{.length = Time(std::min(kLongest, *line.fadeAt + kFadeSeconds + kFadedTail))};
    if (endless) return SongLength{.endless = true};
    const sim::Nanoseconds pass = AfterTicks(song.PassTicks());
    // A pass cut at 600 s does not end where the song repeats, so it carries no loop point.
    if (pass > Time(kLongestDefault)) return SongLength{.length = Time(kLongestDefault)};
    return SongLength{.length = pass, .loop = loop};
}

}  // namespace hsctool
