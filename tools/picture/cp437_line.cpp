/*
 * Converts a line to code page 437 one character at a time, going on after a bad character so that
 * one pass finds them all. The bytes are shorter than the line when anything was left out, so a
 * caller has to look at `findings` before using them.
 */
#include "tools/picture/cp437_line.h"

#include "formats/cp437.h"

namespace picture {

std::string ActsAsMessage(char32_t c, std::uint8_t code, std::string_view actsAs) {
    return "character " + DescribeCharacter(c) + " is code page 437's " + HexByte(code) + ", which " +
           std::string(actsAs) + ", not a character";
}

std::vector<std::uint8_t> LineToCp437(std::u32string_view line, int row, const ActsAs& actsAs,
                                      std::vector<Diagnostic>& findings) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Counted in characters of the line, not in bytes kept, so columns stay right after a
        // character is left out.
        const int column = static_cast<int>(i) + 1;
        const char32_t c = line[i];
        const auto code = formats::cp437::FromUnicode(c);
        if (!code) {
            findings.push_back({row, column, "character " + DescribeCharacter(c) + " is not in code page 437"});
        } else if (const std::string acts = actsAs(*code); !acts.empty()) {
            findings.push_back({row, column, ActsAsMessage(c, *code, acts)});
        } else {
            bytes.push_back(*code);
        }
    }
    return bytes;
}

}  // namespace picture
