// Reads the picture's text form: exactly 25 lines of 80 characters, each a
// Unicode character of the repertoire, in UTF-8. A final line end, CR LF line
// ends and a leading byte order mark are accepted, since editors add them.
#pragma once

#include <string_view>
#include <vector>

#include "tools/picture/diagnostic.h"
#include "tools/picture/screen.h"

namespace picture {

struct ParseResult {
    Screen screen;                   // cells that could not be read stay blank
    std::vector<Diagnostic> errors;  // sizes and characters outside the repertoire
};

ParseResult Parse(std::string_view text);

}  // namespace picture
