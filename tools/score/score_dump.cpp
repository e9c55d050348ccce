// Dump: module bytes -> score text that builds back to the same bytes.
// Records that are all zero are left out unless a cell changes to them;
// order entries that name no pattern of the module, and note bytes without a
// name, are written raw ($xx); bytes after the last whole pattern become a
// "trailing" line.
#include <algorithm>
#include <array>

#include "formats/hsc_layout.h"
#include "tools/score/instrument_text.h"
#include "tools/score/pattern_text.h"
#include "tools/score/score.h"
#include "tools/score/score_words.h"

namespace score {
namespace {

namespace hsc = formats::hsc;

// Reads from the bare data pointer, so the caller must first make sure the instrument table is
// there, as Dump does with its size check.
InstrumentRecord RecordAt(std::span<const std::uint8_t> module, int n) {
    const hsc::Instrument bytes = hsc::InstrumentAt(module.data(), n);
    InstrumentRecord record;
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

bool IsEmpty(const InstrumentRecord& record) {
    return std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0; });
}

// The records the module's instrument cells ("ins N") change to.
std::array<bool, hsc::kInstruments> ChangedTo(std::span<const std::uint8_t> module, int patterns) {
    std::array<bool, hsc::kInstruments> used{};
    for (int p = 0; p < patterns; ++p)
        for (int r = 0; r < hsc::kRows; ++r)
            for (int c = 0; c < hsc::kChannels; ++c) {
                const hsc::Cell cell = hsc::CellAt(module.data(), p, r, c);
                // The same test by which CellWords picks "ins N". Build refuses an "ins" cell
                // whose instrument is undefined, so these records have to be written even when all
                // zero.
                if (cell.note == hsc::kInstrumentChange.Bits(1) && cell.effect < hsc::kInstruments)
                    used[cell.effect] = true;
            }
    return used;
}

}  // namespace

std::string OrderWords(std::span<const std::uint8_t> module) {
    // Data beyond the pattern limit is not counted as patterns, so a byte naming one of those is
    // written raw.
    const int patterns = std::min(hsc::PatternCount(module.size()), hsc::kMaxPatterns);
    const auto order = module.subspan(hsc::kOrderOffset, hsc::kOrderBytes);
    std::size_t length = order.size();
    // The zero fill may go only if a mark or jump remains, because Build rejects a short list
    // without one. Bytes 0, 1, FFh and then zeros give "0 1 end"; a list without any mark is
    // written in full, which Build accepts.
    const bool marked = std::any_of(order.begin(), order.end(),
                                    [](std::uint8_t b) { return !hsc::IsPattern(b); });
    if (marked)
        while (length > 0 && order[length - 1] == 0) --length;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = order[i];
        // In a module of 2 patterns, byte 01h gives "1" but 05h gives "$05", since Build checks
        // plain numbers against the patterns it has and lets raw bytes through.
        if (hsc::IsPattern(b) && b < patterns) {
            AppendWord(text, std::to_string(b));
        } else if (hsc::IsJump(b)) {
            AppendWord(text, "jump");
            AppendWord(text, std::to_string(hsc::JumpTarget(b)));
        } else if (b == hsc::kEndMark) {
            AppendWord(text, "end");
        } else {
            // The digits are added directly, not as a word, so that no blank separates them from
            // '$'.
            AppendWord(text, "$");
            text += HexByte(b);
        }
    }
    // AppendWord puts a blank before the first word too; it is dropped here.
    return text.empty() ? text : text.substr(1);
}

namespace {

// "1 pattern", "2 patterns".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The size check comes first because the reads that follow take the instrument table and order
// list for granted. Sections are then written as Build reads them, and what does not fit a pattern
// goes to the trailing line.
std::string Dump(std::span<const std::uint8_t> module) {
    if (module.size() < hsc::kMinModuleBytes)
        return "; not an HSC-Tracker module: " + Count(module.size(), "byte", "bytes") + ", fewer than the " +
               std::to_string(hsc::kMinModuleBytes) + " of instruments and order list\n";
    const int patterns = std::min(hsc::PatternCount(module.size()), hsc::kMaxPatterns);
    // Everything from here on is trailing: a part of a pattern at the end, and also whole patterns
    // above the limit.
    const std::size_t trailingFrom = hsc::ModuleBytes(patterns);

    std::string text = "; HSC-Tracker module, " + Count(patterns, "pattern", "patterns") + ", " +
                       std::to_string(module.size()) + " bytes\n\n";
    const auto changedTo = ChangedTo(module, patterns);
    for (int n = 0; n < hsc::kInstruments; ++n) {
        const InstrumentRecord record = RecordAt(module, n);
        // A record left out comes back as zeros, because Build starts with all records zero.
        if (!IsEmpty(record) || changedTo[n]) text += FormatInstrument(n, record) + "\n";
    }
    text += "order " + OrderWords(module) + "\n";
    for (int p = 0; p < patterns; ++p) {
        text += "\npattern " + std::to_string(p) + "\n";
        for (int r = 0; r < hsc::kRows; ++r)
            text += FormatRow(r, module.subspan(hsc::CellOffset(p, r, 0)).first<hsc::kRowBytes>());
    }
    if (trailingFrom < module.size()) {
        text += "\ntrailing";
        for (std::size_t i = trailingFrom; i < module.size(); ++i) AppendWord(text, HexByte(module[i]));
        text += "\n";
    }
    return text;
}

}  // namespace score
