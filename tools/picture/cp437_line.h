// A line of text as code page 437 bytes, each character that cannot be one
// a finding at its column: the credit line's and FILE_ID.DIZ's check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picture/diagnostic.h"

namespace picture {

// What the reader of the bytes does with a byte it does not show, as the
// end of "which ... , not a character" ("the console takes as a control"),
// or empty for a byte it shows.
using ActsAs = std::function<std::string(std::uint8_t code)>;

// The finding for character `c`, code page 437's `code`, which `actsAs`.
std::string ActsAsMessage(char32_t c, std::uint8_t code, std::string_view actsAs);

// The bytes of `line` (no line breaks in it). A character outside the code
// page, or one whose byte acts as something, is a finding at its column on
// `row`, added to `findings`, and left out of the bytes.
std::vector<std::uint8_t> LineToCp437(std::u32string_view line, int row, const ActsAs& actsAs,
                                      std::vector<Diagnostic>& findings);

}  // namespace picture
