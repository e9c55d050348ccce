// The title picture: its text form in, the 4000-byte text-page image out.
// The image holds the 80 x 25 cells row by row from the top left, each the
// character's code page 437 byte followed by attribute 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/picture/diagnostic.h"
#include "tools/picture/parse.h"

namespace picture {

inline constexpr std::size_t kBlockSize = 4000;

struct BuildResult {
    std::vector<std::uint8_t> block;  // kBlockSize bytes, or empty on error
    std::vector<Diagnostic> errors;   // in the order of the text
};

// The asset is held to the built-in picture's layout rules too; a release's
// picture only to its text form (the kit checks what the bars show of it).
BuildResult Build(std::string_view text, Form form = Form::Asset);

}  // namespace picture
