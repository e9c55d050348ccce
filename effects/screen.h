// The screen module: cursor shape and a copy of the text page.
// No state between calls, no start-up work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace effects {

// No cursor when Hidden; otherwise the fixed underline shape 0607h,
// whatever the mode's own default is.
void SetCursorHidden(bool Hidden);

// The 80 x 25 page (4000 bytes) and the 100 bytes after it.
inline constexpr std::size_t kSavedScreenBytes = 4100;

// Copies the first kSavedScreenBytes of the text page, in ascending order.
// A larger buffer is passed as std::span(buffer).first<kSavedScreenBytes>().
void SaveScreen(std::span<std::uint8_t, kSavedScreenBytes> Buffer);

}  // namespace effects
