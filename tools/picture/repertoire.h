// The characters a title picture may hold: code page 437 bytes and the
// Unicode characters that stand for them in the picture's text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace picture {

namespace cp437 {
inline constexpr std::uint8_t kBlank = 0x20;
inline constexpr std::uint8_t kLightShade = 0xB0;
inline constexpr std::uint8_t kMediumShade = 0xB1;
inline constexpr std::uint8_t kDarkShade = 0xB2;
inline constexpr std::uint8_t kHorizontalLine = 0xC4;
inline constexpr std::uint8_t kFullBlock = 0xDB;
inline constexpr std::uint8_t kLowerHalf = 0xDC;
inline constexpr std::uint8_t kLeftHalf = 0xDD;
inline constexpr std::uint8_t kRightHalf = 0xDE;
inline constexpr std::uint8_t kUpperHalf = 0xDF;
}  // namespace cp437

struct Glyph {
    std::uint8_t code;  // code page 437
    char32_t unicode;
};

namespace detail {

inline constexpr std::array<Glyph, 10> kGraphics{{
    {cp437::kBlank, U' '},
    {cp437::kLightShade, U'░'},
    {cp437::kMediumShade, U'▒'},
    {cp437::kDarkShade, U'▓'},
    {cp437::kHorizontalLine, U'─'},
    {cp437::kFullBlock, U'█'},
    {cp437::kLowerHalf, U'▄'},
    {cp437::kLeftHalf, U'▌'},
    {cp437::kRightHalf, U'▐'},
    {cp437::kUpperHalf, U'▀'},
}};

// Text of the name row and the tag field: letters, digits and brackets,
// which code page 437 shares with ASCII.
inline constexpr std::size_t kTextCount = 26 + 26 + 10 + 2;

constexpr std::array<Glyph, kGraphics.size() + kTextCount> MakeRepertoire() {
    std::array<Glyph, kGraphics.size() + kTextCount> table{};
    std::size_t n = 0;
    for (const Glyph g : kGraphics) table[n++] = g;
    const auto add = [&](char c) { table[n++] = {static_cast<std::uint8_t>(c), static_cast<char32_t>(c)}; };
    for (char c = 'A'; c <= 'Z'; ++c) add(c);
    for (char c = 'a'; c <= 'z'; ++c) add(c);
    for (char c = '0'; c <= '9'; ++c) add(c);
    add('[');
    add(']');
    return table;
}

}  // namespace detail

inline constexpr auto kRepertoire = detail::MakeRepertoire();

constexpr std::optional<std::uint8_t> ToCodePage437(char32_t unicode) {
    for (const Glyph g : kRepertoire) {
        if (g.unicode == unicode) return g.code;
    }
    return std::nullopt;
}

// Only meaningful for bytes of the repertoire; others map to U+FFFD.
constexpr char32_t ToUnicode(std::uint8_t code) {
    for (const Glyph g : kRepertoire) {
        if (g.code == code) return g.unicode;
    }
    return U'\uFFFD';
}

constexpr bool IsBlockElement(std::uint8_t code) {
    return code == cp437::kFullBlock || code == cp437::kLowerHalf || code == cp437::kUpperHalf ||
           code == cp437::kLeftHalf || code == cp437::kRightHalf;
}

static_assert(ToCodePage437(U'█') == cp437::kFullBlock);
static_assert(ToCodePage437(U'q') == 'q');
static_assert(!ToCodePage437(U'#'));
static_assert(ToUnicode(cp437::kHorizontalLine) == U'─');

}  // namespace picture
