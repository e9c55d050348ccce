// The closing wipe: two dark grey lines close in from the top and bottom
// rows, leaving each row dark behind them; then a last line across row 12
// shrinks from both ends to the centre. Console operations only.
#pragma once

#include <array>
#include <string_view>

namespace text_effects {

inline constexpr int kLineWidth = 80;

namespace detail {
constexpr std::array<char, kLineWidth> kLineChars = [] {
    std::array<char, kLineWidth> line{};
    line.fill('\xC4');  // single horizontal line, code page 437
    return line;
}();
}  // namespace detail

// A line as wide as the screen.
inline constexpr std::string_view LineText{detail::kLineChars.data(), detail::kLineChars.size()};

// Rows 1-24 end as LineText in colour 0, except row 12: 80 blanks in colour 8;
// row 25 is left as it was. 1.1 s of waits plus the drawing.
void CloseScreen();

}  // namespace text_effects
