// Dump: module bytes -> score text that builds back to the same bytes.
// Records that are all zero are left out unless a cell changes to them;
// order entries that name no pattern of the module, and note bytes without a
// name, are written raw ($xx); bytes after the last whole pattern become a
// "trailing" line.
#include <algorithm>
#include <array>

#include "tools/score/instrument_text.h"
#include "tools/score/module_layout.h"
#include "tools/score/pattern_text.h"
#include "tools/score/score.h"
#include "tools/score/score_words.h"

namespace score {
namespace {

InstrumentRecord RecordAt(std::span<const std::uint8_t> module, std::size_t n) {
    InstrumentRecord record;
    std::copy_n(module.begin() + n * Layout::kRecordSize, record.size(), record.begin());
    return record;
}

bool IsEmpty(const InstrumentRecord& record) {
    return std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0; });
}

// The records the module's instrument cells ("ins N") change to.
std::array<bool, Layout::kInstruments> ChangedTo(std::span<const std::uint8_t> module,
                                                 std::size_t patterns) {
    std::array<bool, Layout::kInstruments> used{};
    for (std::size_t p = 0; p < patterns; ++p)
        for (std::size_t r = 0; r < Layout::kRows; ++r)
            for (std::size_t c = 0; c < Layout::kChannels; ++c) {
                const auto at = Layout::CellOffset(p, r, c);
                if (module[at] == NoteByte::kInstrument && module[at + 1] < Layout::kInstruments)
                    used[module[at + 1]] = true;
            }
    return used;
}

std::string OrderLine(std::span<const std::uint8_t> order, std::size_t patterns) {
    std::size_t length = order.size();
    const bool marked = std::any_of(order.begin(), order.end(),
                                    [](std::uint8_t b) { return b >= OrderByte::kJump; });
    if (marked)
        while (length > 0 && order[length - 1] == 0) --length;
    std::string text = "order";
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = order[i];
        if (b < OrderByte::kJump && b < patterns) {
            AppendWord(text, std::to_string(b));
        } else if (b >= OrderByte::kJump && b <= OrderByte::kLastJump) {
            AppendWord(text, "jump");
            AppendWord(text, std::to_string(b - OrderByte::kJump));
        } else if (b == OrderByte::kEnd) {
            AppendWord(text, "end");
        } else {
            AppendWord(text, "$");
            text += HexByte(b);
        }
    }
    return text + "\n";
}

// "1 pattern", "2 patterns".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string Dump(std::span<const std::uint8_t> module) {
    if (module.size() < Layout::kPatternOffset)
        return "; not an HSC-Tracker module: " + Count(module.size(), "byte", "bytes") + ", fewer than the " +
               std::to_string(Layout::kPatternOffset) + " of instruments and order list\n";
    const std::size_t patterns = std::min(
        (module.size() - Layout::kPatternOffset) / Layout::kPatternSize, Layout::kMaxPatterns);
    const std::size_t trailingFrom = Layout::ModuleSize(patterns);

    std::string text = "; HSC-Tracker module, " + Count(patterns, "pattern", "patterns") + ", " +
                       std::to_string(module.size()) + " bytes\n\n";
    const auto changedTo = ChangedTo(module, patterns);
    for (std::size_t n = 0; n < Layout::kInstruments; ++n) {
        const InstrumentRecord record = RecordAt(module, n);
        if (!IsEmpty(record) || changedTo[n])
            text += FormatInstrument(static_cast<int>(n), record) + "\n";
    }
    text += OrderLine(module.subspan(Layout::kOrderOffset, Layout::kOrderLength), patterns);
    for (std::size_t p = 0; p < patterns; ++p) {
        text += "\npattern " + std::to_string(p) + "\n";
        for (std::size_t r = 0; r < Layout::kRows; ++r)
            text += FormatRow(static_cast<int>(r),
                              module.subspan(Layout::CellOffset(p, r, 0)).first<Layout::kRowSize>());
    }
    if (trailingFrom < module.size()) {
        text += "\ntrailing";
        for (std::size_t i = trailingFrom; i < module.size(); ++i) AppendWord(text, HexByte(module[i]));
        text += "\n";
    }
    return text;
}

}  // namespace score
