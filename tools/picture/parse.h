// Reads the picture's text form: 25 lines of UTF-8 text, one character a
// cell. A final line end, CR LF line ends and a leading byte order mark are
// accepted, since editors add them.
//   Asset    the built-in picture: exactly 80 characters a line, each of the
//            repertoire of its layout (repertoire.h)
//   Release  a release's own picture: at most 80 characters a line (a
//            shorter line ends in blanks), each of code page 437
#pragma once

#include <string_view>
#include <vector>

#include "tools/picture/diagnostic.h"
#include "tools/picture/screen.h"

namespace picture {

enum class Form { Asset, Release };

struct ParseResult {
    Screen screen;                   // cells that could not be read stay blank
    std::vector<Diagnostic> errors;  // sizes and characters outside the repertoire
};

ParseResult Parse(std::string_view text, Form form = Form::Asset);

}  // namespace picture
