// The characters the built-in title picture may hold (the layout of its
// description): code page 437 bytes, each standing in the picture's text
// form for the Unicode character of formats/cp437.h. A release's own
// picture may hold any character of the code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/cp437.h"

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

namespace detail {

inline constexpr std::array<std::uint8_t, 10> kGraphics{
    cp437::kBlank,          cp437::kLightShade, cp437::kMediumShade, cp437::kDarkShade, cp437::kHorizontalLine,
    cp437::kFullBlock,      cp437::kLowerHalf,  cp437::kLeftHalf,    cp437::kRightHalf, cp437::kUpperHalf,
};

// Text of the name row and the tag field: letters, digits and brackets,
// which code page 437 shares with ASCII.
constexpr bool IsText(std::uint8_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
           code == '[' || code == ']';
}

}  // namespace detail

constexpr bool InRepertoire(std::uint8_t code) {
    for (const std::uint8_t g : detail::kGraphics) {
        if (g == code) return true;
    }
    return detail::IsText(code);
}

// The byte of a character of the repertoire; none for any other.
constexpr std::optional<std::uint8_t> ToCodePage437(char32_t unicode) {
    const auto code = formats::cp437::FromUnicode(unicode);
    if (code && InRepertoire(*code)) return code;
    return std::nullopt;
}

constexpr char32_t ToUnicode(std::uint8_t code) { return formats::cp437::kUnicode[code]; }

constexpr bool IsBlockElement(std::uint8_t code) {
    return code == cp437::kFullBlock || code == cp437::kLowerHalf || code == cp437::kUpperHalf ||
           code == cp437::kLeftHalf || code == cp437::kRightHalf;
}

static_assert(ToCodePage437(U'█') == cp437::kFullBlock);
static_assert(ToCodePage437(U'q') == 'q');
static_assert(!ToCodePage437(U'#') && !ToCodePage437(U'╬'));
static_assert(ToUnicode(cp437::kHorizontalLine) == U'─');

}  // namespace picture
