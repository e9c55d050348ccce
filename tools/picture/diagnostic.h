// One finding about the picture text, at a cell (row and column from 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace picture {

struct Diagnostic {
    int row;
    int column;
    std::string message;
};

// "FILE:ROW:COLUMN: MESSAGE", the form compilers and editors understand.
std::string Format(std::string_view file, const Diagnostic& d);

// A code page 437 character of the repertoire as it appears in the text,
// quoted: '█'.
std::string Quoted(std::uint8_t code);

}  // namespace picture
