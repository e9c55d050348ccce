// The score's form of one pattern row: the row number, then one cell per
// channel 0-8, separated by '|':
//
//   04 | A-4 .. | ... .. | ins 12 | === .. | C#3 F2 | ... .. | ... .. | ... .. | ... ..
//
// A cell is a note word and an effect word (see score_words.h), or
// "ins N": the instrument change (note byte 80h, effect byte N, 0..127).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/hsc_layout.h"

namespace score {

using RowBytes = std::span<std::uint8_t, formats::hsc::kRowBytes>;
using ConstRowBytes = std::span<const std::uint8_t, formats::hsc::kRowBytes>;

// Reads row `row` into `out`; the instruments that "ins" cells name are
// appended to `instruments`. Errors throw TextError.
void ReadRow(std::string_view line, int row, RowBytes out, std::vector<int>& instruments);

std::string FormatRow(int row, ConstRowBytes cells);

// True when a line starts like a row (with a digit).
bool IsRowLine(std::string_view line);

}  // namespace score
