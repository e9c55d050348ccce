// The typewriter: a text written along one row a character at a time, each
// struck dark grey, then colour 7, then white. Console operations only.
#pragma once

#include <cstdint>
#include <string_view>

namespace text_effects {

// Character i (from 1) of S goes to column X + i of row Y; 27 ms per stage,
// 200 ms more after a comma. On return S stands in colour 15 and the
// console's foreground is 15. An empty S returns at once.
void TypeText(std::int16_t X, std::int16_t Y, std::string_view S);

}  // namespace text_effects
