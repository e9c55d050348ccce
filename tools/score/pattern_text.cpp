/*
 * Converts one pattern row between its text and its note and effect bytes. ReadRow splits the line
 * at the bars, checks the row number and cell count, then writes each cell straight into the
 * caller's bytes and reports the instruments it names. FormatRow writes the same form back, using
 * "ins N" just where ReadRow can read it.
 */
#include "tools/score/pattern_text.h"

#include <algorithm>

#include "tools/score/score_words.h"

namespace score {
namespace {

namespace hsc = formats::hsc;

constexpr char kSeparator = '|';
constexpr std::string_view kInstrumentWord = "ins";
// The note byte of an "ins" cell.
constexpr std::uint8_t kInstrumentNote = hsc::kInstrumentChange.Bits(1);
constexpr int kLastInstrument = hsc::kInstruments - 1;

// Always returns at least one field, and one more than there are bars, so ReadRow can use the
// first without a check.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto bar = line.find(kSeparator, start);
        // Without a further bar the length is far too large, and substr cuts it at the end of the
        // line.
        fields.push_back(Trim(line.substr(start, bar - start)));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

// An effect above the last instrument cannot be written as "ins N", since ReadRow would refuse the
// number; such a cell keeps the plain note and effect words.
std::string CellWords(std::uint8_t note, std::uint8_t effect) {
    if (note == kInstrumentNote && effect <= kLastInstrument)
        return std::string(kInstrumentWord) + " " + std::to_string(effect);
    return NoteWord(note) + " " + EffectWord(effect);
}

}  // namespace

bool IsRowLine(std::string_view line) { return !line.empty() && line[0] >= '0' && line[0] <= '9'; }

void ReadRow(std::string_view line, int row, RowBytes out, std::vector<int>& instruments) {
    const auto fields = SplitFields(line);
    const int number = ReadNumber(fields[0], 0, hsc::kRows - 1, "row number");
    if (number != row)
        throw TextError("row " + std::to_string(number) + " where row " + std::to_string(row) +
                        " is due", fields[0]);
    // The extra field is the row number. A bar at the end of the line adds an empty field and is
    // refused here.
    if (fields.size() != hsc::kChannels + 1)
        throw TextError("row has " + std::to_string(fields.size() - 1) + " cells, needs " +
                        std::to_string(hsc::kChannels));
    for (std::size_t c = 0; c < hsc::kChannels; ++c) {
        const auto words = SplitWords(fields[c + 1]);
        if (words.size() != 2)
            throw TextError("cell of channel " + std::to_string(c) +
                            " needs a note and an effect, found '" + std::string(fields[c + 1]) + "'", fields[c + 1]);
        // References into the caller's row: if a later cell throws, the cells before it are
        // already written.
        std::uint8_t& note = out[c * hsc::kCellBytes];
        std::uint8_t& effect = out[c * hsc::kCellBytes + 1];
        if (words[0] == kInstrumentWord) {
            const int instrument = ReadNumber(words[1], 0, kLastInstrument, "instrument");
            note = kInstrumentNote;
            effect = static_cast<std::uint8_t>(instrument);
            instruments.push_back(instrument);
        } else {
            note = ReadNote(words[0]);
            effect = ReadEffect(words[1]);
        }
    }
}

std::string FormatRow(int row, ConstRowBytes cells) {
    // One leading zero below 10: row 4 gives "04" and row 12 gives "12".
    std::string text(row < 10 ? 1 : 0, '0');
    text += std::to_string(row);
    for (std::size_t c = 0; c < hsc::kChannels; ++c) {
        std::string cell = CellWords(cells[c * hsc::kCellBytes], cells[c * hsc::kCellBytes + 1]);
        // Pads to the six characters of "A-4 .." so the bars line up; the last cell is left alone
        // to avoid blanks at the line end. Taking the larger size matters for "ins 100", which
        // would otherwise be cut to "ins 10".
        if (c + 1 < hsc::kChannels) cell.resize(std::max<std::size_t>(cell.size(), 6), ' ');
        text += " | " + cell;
    }
    return text + "\n";
}

}  // namespace score
