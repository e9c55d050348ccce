// The last word of a DOS command tail; words are split at every character
// of code 32 or below (blank, tab, the closing CR, ...).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

constexpr bool IsWordSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr std::string_view LastWord(std::string_view tail) {
    std::size_t end = tail.size();
    while (end > 0 && IsWordSeparator(tail[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && !IsWordSeparator(tail[begin - 1])) --begin;
    return tail.substr(begin, end - begin);
}

static_assert(LastWord(" a /#\r") == "/#" && LastWord("  ").empty());

}  // namespace platform
