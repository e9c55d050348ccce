// The credit line of a release: UTF-8 text in, its code page 437 bytes out,
// as the typewriter types it along row 1 from column 2.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/picture/diagnostic.h"

namespace release {

struct CreditResult {
    std::vector<std::uint8_t> bytes;              // empty on error
    std::vector<picture::Diagnostic> errors;      // row 1, the column of each fault
};

// One line (a final line end is accepted, as editors add one) of at most 79
// characters, each a code page 437 character that the console shows as
// itself; not empty. Commas are allowed: the typewriter pauses after them.
CreditResult ParseCredit(std::string_view text);

}  // namespace release
