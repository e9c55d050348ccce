/*
 * Finds the path a song takes through its order list, and how long it lasts, without sounding a
 * note. CheckModule tests the size first and only then walks, because the helpers read through a
 * bare pointer that carries no length. WalkSong takes turns between Resolve, which leads from a
 * position to one that holds a pattern, and Flow, which runs that pattern's rows to learn the next
 * position. It stops when a position comes round again or at the first error.
 */
#include "tools/module_file/check.h"

#include <array>
#include <string>
#include <string_view>

#include "formats/hsc_layout.h"

namespace module_file {
namespace hsc = formats::hsc;
namespace {

std::string N(std::size_t v) { return std::to_string(v); }

// "1 byte", "2 bytes".
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
    return N(n) + " " + std::string(n == 1 ? one : many);
}

struct Resolved {
    int position = -1;  // -1: only jumps and end marks, no pattern
    int pattern = 0;
};

// Follows jumps and end marks from `position` as the player does.
Resolved Resolve(const std::uint8_t* module, int position) {
    // A ring of jumps comes back to a position already seen, and the loop ends with no pattern
    // found. Positions index this array, so they must stay below kSongPositions.
    std::array<bool, hsc::kSongPositions> seen{};
    while (!seen[position]) {
        seen[position] = true;
        const std::uint8_t entry = hsc::OrderEntry(module, position);
        if (hsc::IsPattern(entry)) return {position, entry};
        position = hsc::IsJump(entry) ? hsc::JumpTarget(entry) : 0;
    }
    return {};
}

// Plays the rows of one pattern for their flow only: where the song goes
// next, and how many rows and ticks it takes to get there.
struct PatternFlow {
    int next = 0;
    int rows = 0;
    long ticks = 0;
};

// speed goes in and out: what one pattern sets still holds in the next.
PatternFlow Flow(const std::uint8_t* module, int position, int pattern, int& speed) {
    PatternFlow flow{position + 1, 0, 0};
    for (int row = 0; row < hsc::kRows; ++row) {
        bool rowBreak = false;
        for (int c = 0; c < hsc::kChannels; ++c) {
            const hsc::Cell cell = hsc::CellAt(module, pattern, row, c);
            if (hsc::IsInstrumentSet(cell)) continue;
            const int x = hsc::EffectValue(cell);
            switch (hsc::EffectKind(cell)) {
                case hsc::kEffectControl:
                    // The remaining channels of the row are still read, so a position jump in a
                    // later channel takes effect too, and of two jumps the last one wins.
                    if (x == hsc::kControlPatternBreak) rowBreak = true;
                    break;
                case hsc::kEffectPositionJump:
                    flow.next = x + 1;
                    rowBreak = true;
                    break;
                case hsc::kEffectSpeed: speed = x + 1; break;
                default: break;
            }
        }
        ++flow.rows;
        // Added after the channels are read, so a new speed already counts for its own row: an
        // effect value of 5 makes it 6 ticks.
        flow.ticks += speed;
        if (rowBreak) break;
    }
    if (flow.next >= hsc::kSongPositions) flow.next = 0;
    return flow;
}

}  // namespace

std::string TooLargeError(std::optional<std::uint64_t> size) {
    const std::string most = N(hsc::kMaxModuleBytes);
    const std::string of = N(hsc::kMaxPatterns) + " patterns and a trailing byte";
    if (!size) return "not an HSC module: more than the " + most + " bytes of " + of;
    return "not an HSC module: " + std::to_string(*size) + " bytes, more than the " + most + " of " + of;
}

long SongWalk::PassTicks() const {
    long ticks = 0;
    for (const SongStep& step : pass) ticks += step.ticks;
    return ticks;
}

// With steps of 100, 200 and 300 ticks and loopStart 1 this is 100; two passes then last 600 + 500
// = 1100.
long SongWalk::TicksBeforeLoop() const {
    long ticks = 0;
    for (int i = 0; i < loopStart; ++i) ticks += pass[static_cast<std::size_t>(i)].ticks;
    return ticks;
}

ModuleCheck CheckModule(std::span<const std::uint8_t> bytes) {
    ModuleCheck check;
    if (bytes.size() < hsc::kMinModuleBytes) {
        check.error = "not an HSC module: " + Count(bytes.size(), "byte", "bytes") + ", fewer than the " +
                      N(hsc::kMinModuleBytes) + " of instrument table and order list";
        check.at = bytes.size();
        return check;
    }
    if (bytes.size() > hsc::kMaxModuleBytes) {
        check.error = TooLargeError(bytes.size());
        check.at = hsc::kMaxModuleBytes;
        return check;
    }
    check = WalkSong(bytes, 0);
    // Errors from the walk begin with the song position; the prefix brings them in line with the
    // size errors above.
    if (!check.error.empty()) check.error = "not an HSC module: " + check.error;
    return check;
}

ModuleCheck WalkSong(std::span<const std::uint8_t> bytes, int start) {
    ModuleCheck check;
    // No end mark is needed: a jump may close the loop, and past position
    // 49 the song wraps to 0. The walk below finds the loop either way.
    const std::uint8_t* module = bytes.data();
    const int patterns = hsc::PatternCount(bytes.size());
    // For each position, the index in pass of the step that played it, or -1.
    std::array<int, hsc::kSongPositions> stepAt;
    stepAt.fill(-1);
    int speed = hsc::kStartSpeed;
    int position = start;
    // Each round marks a new position or returns, so there are at most kSongPositions steps.
    for (;;) {
        const Resolved at = Resolve(module, position);
        if (at.position < 0) {
            check.error = "song position " + N(position) + " leads only to jumps and end marks";
            check.at = hsc::kOrderOffset + static_cast<std::size_t>(position);
            return check;
        }
        // If positions 0, 1 and 2 play and 2 leads back to 1, stepAt[1] is 1 and the loop starts
        // there.
        if (stepAt[at.position] >= 0) {
            check.walk.loopStart = stepAt[at.position];
            return check;
        }
        // This must come before Flow, which would read cells beyond the end of the bytes.
        if (at.pattern >= patterns) {
            check.error = "song position " + N(at.position) + " plays pattern " + N(at.pattern) +
                          ", but the file holds " + Count(patterns, "pattern", "patterns");
            check.at = hsc::kOrderOffset + static_cast<std::size_t>(at.position);
            return check;
        }
        stepAt[at.position] = static_cast<int>(check.walk.pass.size());
        const PatternFlow flow = Flow(module, at.position, at.pattern, speed);
        check.walk.pass.push_back({at.position, at.pattern, flow.rows, flow.ticks});
        position = flow.next;
    }
}

}  // namespace module_file
