#include "text_effects/typewriter.h"

#include "platform/console.h"
#include "platform/runtime.h"

namespace text_effects {
namespace {

using platform::ConMoveTo;
using platform::ConSetForeground;
using platform::ConWrite;
using platform::WaitMilliseconds;

constexpr std::uint16_t kStagePause = 27;
constexpr std::uint16_t kCommaPause = 200;
constexpr std::uint16_t kLocalBytes = 2 + 1 + 1 + 1;  // index, character, column, row

// A console position; one that does not fit its 8 bits becomes 0, which the
// console ignores like any other position outside the window.
std::uint8_t Position(int value) {
    return value >= 1 && value <= 255 ? static_cast<std::uint8_t>(value) : 0;
}

}  // namespace

void TypeText(std::int16_t X, std::int16_t Y, std::string_view S) {
    platform::CheckStack(kLocalBytes);

    const std::uint8_t row = Position(Y);
    for (std::int16_t i = 1; i <= static_cast<std::int16_t>(S.size()); ++i) {
        const char c = S[static_cast<std::size_t>(i - 1)];
        const std::uint8_t column = Position(X + i);

        ConMoveTo(column, row);
        ConSetForeground(platform::kDarkGrey);
        ConWrite(c);
        WaitMilliseconds(kStagePause);

        ConSetForeground(platform::kLightGrey);
        ConMoveTo(column, row);
        ConWrite(c);
        WaitMilliseconds(kStagePause);

        ConSetForeground(platform::kWhite);
        ConMoveTo(column, row);
        ConWrite(c);
        WaitMilliseconds(kStagePause);

        if (c == ',') WaitMilliseconds(kCommaPause);
    }
}

}  // namespace text_effects
