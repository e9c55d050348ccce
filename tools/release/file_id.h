// FILE_ID.DIZ, the description a release archive carries for the boards
// that list it: at most 10 lines of at most 45 characters, code page 437,
// each line ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/picture/diagnostic.h"

namespace release {

inline constexpr std::size_t kFileIdColumns = 45;
inline constexpr std::size_t kFileIdLines = 10;

struct FileIdResult {
    std::vector<std::uint8_t> bytes;          // empty on error
    std::vector<picture::Diagnostic> errors;  // the line (as row) and column of each fault
};

// The credit line (its code page 437 bytes) wrapped at blanks to lines of
// at most 45 characters (a word longer than a line is cut), at most 10.
// Faults: a blank credit line, and characters the console shows but DOS
// text takes as controls (row 1, at their columns).
FileIdResult FileIdFromCredit(std::span<const std::uint8_t> credit);

// A FILE_ID.DIZ given as UTF-8 text (LF or CR LF line ends, a final one
// accepted): 1 to 10 lines of at most 45 code page 437 characters, none of
// them one that DOS text takes as a control (tab, bell, end of file, ...).
FileIdResult ParseFileId(std::string_view utf8);

}  // namespace release
