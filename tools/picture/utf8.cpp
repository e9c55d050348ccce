/*
 * Converts between UTF-8 bytes and code points, and code page 437 bytes to UTF-8 by way of the
 * table in formats/cp437.h. Decoding has no failure result: bytes that form no valid character
 * turn into U+FFFD, which callers then treat like any other character.
 */
#include "tools/picture/utf8.h"

#include <cstddef>
#include <cstdint>

#include "formats/cp437.h"

namespace picture {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1, c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        // Length 0 marks a byte that cannot start a character, such as a lone 0x80. The size test
        // must precede the loop, which reads up to length - 1 bytes ahead.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            valid = IsContinuation(b);
            // Each continuation byte adds six bits: E2 96 88 goes from 0x2 to 0x96 to 0x2588.
            c = (c << 6) | (b & 0x3F);
        }
        // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates are no
        // characters either.
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (valid) {
            out.push_back(c);
            i += length;
        } else {
            out.push_back(kReplacement);
            // Moves one byte, not the claimed length, so a valid character right after a broken
            // sequence is still found.
            i += 1;
        }
    }
    return out;
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Cp437ToUtf8(std::span<const std::uint8_t> text) {
    std::string out;
    for (const std::uint8_t code : text) out += EncodeUtf8(formats::cp437::kUnicode[code]);
    return out;
}

}  // namespace picture
