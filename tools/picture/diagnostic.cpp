/*
 * Words the parts of a finding: its place, and the characters and bytes it speaks of.
 */
#include "tools/picture/diagnostic.h"

#include <cstdio>

#include "formats/cp437.h"
#include "tools/picture/utf8.h"

namespace picture {

std::string Format(std::string_view file, const Diagnostic& d) {
    return std::string(file) + ":" + std::to_string(d.row) + ":" + std::to_string(d.column) + ": " + d.message;
}

std::string Quoted(std::uint8_t code) {
    std::string quoted(1, '\'');
    quoted += EncodeUtf8(formats::cp437::kUnicode[code]);
    quoted += '\'';
    return quoted;
}

std::string DescribeCharacter(char32_t c) {
    char code[16];
    // At least four digits, more when needed; even a full 32-bit value fits the buffer.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // The code point alone can't tell a U+FFFD in the text from one that stands for malformed
    // input.
    if (c == U'\uFFFD') return std::string(code) + " (or malformed UTF-8)";
    // Control characters are given by code only, as printing them could upset the message's line.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
    return std::string(code) + " '" + EncodeUtf8(c) + "'";
}

std::string HexByte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

}  // namespace picture
