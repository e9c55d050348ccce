// UTF-8 to code points and back, for the picture's text form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace picture {

// Each malformed byte becomes one U+FFFD, so that columns stay countable.
std::u32string DecodeUtf8(std::string_view text);

std::string EncodeUtf8(char32_t c);

// Code page 437 text (each byte the character the console shows) as UTF-8.
std::string Cp437ToUtf8(std::span<const std::uint8_t> text);

}  // namespace picture
