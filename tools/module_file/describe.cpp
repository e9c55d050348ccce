/*
 * Writes a text report on a module: its size, order list, song path and playing time, and the
 * patterns, channels and instruments the song uses. DescribeModule adds the lines in order to one
 * Lines buffer. For the last three it has FindUsage replay the rows of the stored walk and Ranges
 * shorten the flags to number ranges. The walk must hold at least one step, with loopStart inside
 * it, since it is indexed unchecked.
 */
#include "tools/module_file/describe.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "formats/hsc_layout.h"
#include "tools/score/score.h"

namespace module_file {
namespace hsc = formats::hsc;
namespace {

// Text made by printf formats, line by line.
class Lines {
public:
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        std::va_list args;
        va_start(args, format);
        // The first vsnprintf uses up args, so the second needs a copy taken before it.
        std::va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (n > 0) {
            const std::size_t at = text_.size();
            // vsnprintf writes a closing null that n leaves out. For "abc" the text grows by 4 and
            // is then cut back by 1.
            text_.resize(at + static_cast<std::size_t>(n) + 1);
            std::vsnprintf(text_.data() + at, static_cast<std::size_t>(n) + 1, format, again);
            text_.resize(at + static_cast<std::size_t>(n));
        }
        va_end(again);
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// "0-4, 6-8, 11" for the numbers whose flag is set.
template <std::size_t N>
std::string Ranges(const std::array<bool, N>& used) {
    std::string out;
    for (std::size_t i = 0; i < N;) {
        if (!used[i]) {
            ++i;
            continue;
        }
        // j runs to the last flag of an unbroken run: flags 0, 1, 2 and 5 give "0-2", then "5"
        // alone.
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

struct Usage {
    std::array<bool, hsc::kMaxPatterns> patterns{};
    std::array<bool, hsc::kChannels> channels{};
    std::array<bool, hsc::kInstruments> instruments{};
};

bool IsKeyOn(hsc::Cell cell) {
    // A note above B-7 (7Fh among them) keys the channel off.
    return cell.note != hsc::kNoNote && cell.note <= hsc::kLastNote;
}

// The rows the song plays, in order: one pass, then its loop once more so
// that the instruments a channel carries into the loop are seen too.
Usage FindUsage(const CheckedModule& module) {
    Usage usage;
    std::array<int, hsc::kChannels> instrument{};
    // Until a cell sets another, a channel sounds the instrument of its own number.
    for (int c = 0; c < hsc::kChannels; ++c) instrument[c] = c;
    const auto& pass = module.walk.pass;
    auto play = [&](const SongStep& step) {
        usage.patterns[step.pattern] = true;
        // step.rows ends at a pattern break, so notes below it do not count.
        for (int row = 0; row < step.rows; ++row) {
            for (int c = 0; c < hsc::kChannels; ++c) {
                const hsc::Cell cell = hsc::CellAt(module.bytes.data(), step.pattern, row, c);
                if (hsc::IsInstrumentSet(cell)) instrument[c] = hsc::InstrumentNumber(cell);
                if (!IsKeyOn(cell)) continue;
                usage.channels[c] = true;
                // Marked only on a note, so an instrument that is set but never sounded is left
                // out.
                usage.instruments[instrument[c]] = true;
            }
        }
    };
    for (const SongStep& step : pass) play(step);
    // If the loop's last row gives channel 2 instrument 9, a note in its first row sounds 9 only
    // from the second time on. One more round is enough, as later ones start with the same
    // instruments.
    for (std::size_t i = static_cast<std::size_t>(module.walk.loopStart); i < pass.size(); ++i) play(pass[i]);
    return usage;
}

}  // namespace

std::string DescribeModule(const CheckedModule& module) {
    Lines out;
    out.Printf("size: %zu bytes\n", module.bytes.size());
    out.Printf("patterns in file: %d\n", hsc::PatternCount(module.bytes.size()));
    // In the words of the score that dump prints.
    out.Printf("order list: %s\n", score::OrderWords(module.bytes).c_str());
    out.Printf("song path (position:pattern):");
    for (const SongStep& step : module.walk.pass) out.Printf(" %d:%d", step.position, step.pattern);
    out.Printf(", then on from position %d\n", module.walk.pass[module.walk.loopStart].position);
    const long ticks = module.walk.PassTicks();
    // A tick is about 0.055 s, so 1000 ticks print as 54.9 s.
    out.Printf("one pass: %ld ticks, %.1f s\n", ticks, static_cast<double>(ticks) * kTickSeconds);
    const Usage usage = FindUsage(module);
    out.Printf("patterns played: %s\n", Ranges(usage.patterns).c_str());
    out.Printf("channels with notes: %s\n", Ranges(usage.channels).c_str());
    out.Printf("instruments sounded: %s\n", Ranges(usage.instruments).c_str());
    return out.Take();
}

}  // namespace module_file
