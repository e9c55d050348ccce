// hsctool info: what a module holds and what of it the song plays.
#include <array>
#include <cstdio>
#include <string>

#include "app/hsctool/checked_module.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/text_out.h"
#include "platform/music/hsc_module.h"

namespace hsctool {
namespace hsc = platform::hsc;
namespace {

// "0-4, 6-8, 11" for the numbers whose flag is set.
template <std::size_t N>
std::string Ranges(const std::array<bool, N>& used) {
    // Each turn of the loop skips one clear flag or takes a whole run of set ones. Flags 0, 1, 2
    // and 4 set give "0-2, 4"; no flag set gives "none", so the caller has something to print.
    std::string out;
    for (std::size_t i = 0; i < N;) {
        if (!used[i]) {
            ++i;
            continue;
        }
        // j stops on the last set flag of the run. The bound is tested before the flag is read, so
        // a run reaching the end of the array does not read past it.
        std::size_t j = i;
        while (j + 1 < N && used[j + 1]) ++j;
        if (!out.empty()) out.append(", ");
        out.append(std::to_string(i));
        if (j > i) {
            out.push_back('-');
            out.append(std::to_string(j));
        }
        i = j + 1;
    }
    return out.empty() ? "none" : out;
}

// The flags start cleared and FindUsage only sets them, so playing a step again changes nothing
// already found.
struct Usage {
    std::array<bool, hsc::kMaxPatterns> patterns{};
    std::array<bool, hsc::kChannels> channels{};
    std::array<bool, hsc::kInstruments> instruments{};
};

// A note of 0 is turned away before 1 is subtracted, so n is not negative below. A cell that sets
// an instrument does not count as a key-on, whatever its note holds.
bool IsKeyOn(hsc::Cell cell) {
    if (cell.note == 0 || hsc::IsInstrumentSet(cell)) return false;
    const int n = cell.note - 1;
    return n != hsc::kKeyOffNote && n / hsc::kNotesPerOctave <= hsc::kHighestOctave;
}

// The rows the song plays, in order: one pass, then its loop once more so
// that the instruments a channel carries into the loop are seen too.
Usage FindUsage(const CheckedModule& module) {
    Usage usage;
    std::array<int, hsc::kChannels> instrument{};
    // Until a cell sets another, channel c sounds instrument c.
    for (int c = 0; c < hsc::kChannels; ++c) instrument[c] = c;
    const auto& pass = module.walk.pass;
    auto play = [&](const SongStep& step) {
        usage.patterns[step.pattern] = true;
        // The step says how many rows are played, so rows of the pattern beyond step.rows count
        // for nothing.
        for (int row = 0; row < step.rows; ++row) {
            for (int c = 0; c < hsc::kChannels; ++c) {
                const hsc::Cell cell = hsc::CellAt(module.bytes.data(), step.pattern, row, c);
                // The channel keeps this instrument for later rows and later steps. The instrument
                // itself is marked as used only at the next key-on, so one that is set but not
                // followed by a note is left out.
                if (hsc::IsInstrumentSet(cell)) instrument[c] = cell.effect & hsc::kInstrumentNumberBits;
                if (!IsKeyOn(cell)) continue;
                usage.channels[c] = true;
                usage.instruments[instrument[c]] = true;
            }
        }
    };
    for (const SongStep& step : pass) play(step);
    // With a pass of 5 steps and loopStart 2, the steps played are 0 to 4 and then 2 to 4. The
    // instrument array is not reset in between: a note early in the loop may sound another
    // instrument the second time.
    for (std::size_t i = static_cast<std::size_t>(module.walk.loopStart); i < pass.size(); ++i) play(pass[i]);
    return usage;
}

}  // namespace

int RunInfo(const CommandLine& line) {
    const std::optional<CheckedModule> module = LoadModule(line.files[0]);
    if (!module) return kExitFailed;
    TextOut out;
    const std::uint8_t* bytes = module->bytes.data();
    out.Printf("size: %zu bytes\n", module->bytes.size());
    out.Printf("patterns in file: %d\n", hsc::PatternCount(module->bytes.size()));
    out.Printf("order list:");
    for (int i = 0; i < hsc::kOrderBytes; ++i) {
        const std::uint8_t entry = hsc::OrderEntry(bytes, i);
        out.Printf(" %02X", entry);
        // The end mark is printed before the loop stops, so the list shows how it ends. A list
        // without one is printed to its full length.
        if (hsc::IsEndMark(entry)) break;
    }
    out.Printf("\nsong path (position:pattern):");
    for (const SongStep& step : module->walk.pass) out.Printf(" %d:%d", step.position, step.pattern);
    // loopStart is an index into the pass, not a song position, so the position is looked up in
    // that step.
    out.Printf(", then on from position %d\n", module->walk.pass[module->walk.loopStart].position);
    const long ticks = module->walk.PassTicks();
    out.Printf("one pass: %ld ticks, %.1f s\n", ticks, static_cast<double>(ticks) * kTickSeconds);
    const Usage usage = FindUsage(*module);
    out.Printf("patterns played: %s\n", Ranges(usage.patterns).c_str());
    out.Printf("channels with notes: %s\n", Ranges(usage.channels).c_str());
    out.Printf("instruments sounded: %s\n", Ranges(usage.instruments).c_str());
    return out.Finish();
}

}  // namespace hsctool
