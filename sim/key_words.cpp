/*
 * Builds key words from a character, a special key or Ctrl with a letter. A character's scan code
 * comes from its position in the row strings, a special key indexes a fixed table, and Ctrl words
 * borrow their scan code from the character lookup.
 */
#include "sim/key_words.h"

#include <array>
#include <string_view>

namespace sim::keys {
namespace {

constexpr std::uint16_t Word(std::uint8_t scan, std::uint8_t ch) {
    return static_cast<std::uint16_t>(scan << 8 | ch);
}

// Scan codes of the character keys, unshifted and shifted, by keyboard row.
struct Row {
    std::uint8_t firstScan;
    std::string_view plain;
    std::string_view shifted;
};
// Index i of both strings is scan code firstScan + i, so the strings of a row must stay aligned.
constexpr std::array<Row, 5> kRows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

// Indexed by Special, so the order must match the enumerators.
constexpr std::array<std::uint16_t, 25> kSpecial = {
    Word(0x01, 0x1B), Word(0x0E, 0x08), Word(0x0F, 0x09), Word(0x1C, 0x0D), Word(0x39, 0x20),
    Word(0x3B, 0), Word(0x3C, 0), Word(0x3D, 0), Word(0x3E, 0), Word(0x3F, 0),
    Word(0x40, 0), Word(0x41, 0), Word(0x42, 0), Word(0x43, 0), Word(0x44, 0),
    Word(0x47, 0), Word(0x48, 0), Word(0x49, 0), Word(0x4B, 0), Word(0x4D, 0),
    Word(0x4F, 0), Word(0x50, 0), Word(0x51, 0), Word(0x52, 0), Word(0x53, 0),
};

}  // namespace

std::uint16_t KeyWord(Special key) { return kSpecial[static_cast<std::size_t>(key)]; }

std::optional<std::uint16_t> KeyWord(char c) {
    for (const Row& row : kRows) {
        for (const std::string_view keys : {row.plain, row.shifted}) {
            // 'E' is at index 2 of the second row's shifted string: 10h + 2 gives 1245h.
            if (const auto i = keys.find(c); i != std::string_view::npos) {
                return Word(static_cast<std::uint8_t>(row.firstScan + i), static_cast<std::uint8_t>(c));
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> CtrlKeyWord(char letter) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') return std::nullopt;
    // Every letter a to z is in kRows, so the word exists; 'c' gives 2E63h, which becomes 2E03h.
    const auto word = KeyWord(letter);
    return Word(static_cast<std::uint8_t>(*word >> 8), static_cast<std::uint8_t>(letter - 'a' + 1));
}

}  // namespace sim::keys
