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

// A code page 437 character as it appears in the text, quoted: '█'.
std::string Quoted(std::uint8_t code);

// A character of the text by its code point, and itself when printable:
// "U+00E9 'é'", "U+0009", "U+FFFD (or malformed UTF-8)".
std::string DescribeCharacter(char32_t c);

// A byte in hexadecimal as the PC's manuals write it: "07h", "DBh".
std::string HexByte(std::uint8_t byte);

}  // namespace picture
