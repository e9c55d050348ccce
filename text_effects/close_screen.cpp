#include "text_effects/close_screen.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/runtime.h"

namespace text_effects {
namespace {

using platform::ConMoveTo;
using platform::ConSetForeground;
using platform::ConWrite;
using platform::WaitMilliseconds;

constexpr std::uint8_t kTopRow = 1;
constexpr std::uint8_t kBottomRow = 24;  // a full line written here leaves the window unscrolled
constexpr std::uint8_t kMiddleRow = 12;
constexpr std::uint8_t kLeftColumn = 1;
constexpr std::uint8_t kRightColumn = kLineWidth;
constexpr std::uint16_t kRowPause = 50;
constexpr std::uint16_t kColumnPause = 10;
constexpr std::uint16_t kFinalPause = 100;
constexpr std::uint16_t kLocalBytes = 4;  // upper and lower row, left and right column

}  // namespace

void CloseScreen() {
    platform::CheckStack(kLocalBytes);

    // The closing lines: row pairs (1, 24), (2, 23), ... (12, 13), each drawn
    // dark grey, held, then redrawn black.
    std::uint8_t lower = kBottomRow;
    for (std::uint8_t upper = kTopRow; upper <= kMiddleRow; ++upper) {
        ConMoveTo(kLeftColumn, upper);
        ConSetForeground(platform::kDarkGrey);
        ConWrite(LineText);
        ConMoveTo(kLeftColumn, lower);
        ConWrite(LineText);
        WaitMilliseconds(kRowPause);
        ConSetForeground(platform::kBlack);
        ConMoveTo(kLeftColumn, upper);
        ConWrite(LineText);
        ConMoveTo(kLeftColumn, lower);
        ConWrite(LineText);
        --lower;
    }

    // The shrinking line: column pairs (1, 80), (2, 79), ... (40, 41) blanked
    // in the line's own colour.
    ConMoveTo(kLeftColumn, kMiddleRow);
    ConSetForeground(platform::kDarkGrey);
    ConWrite(LineText);
    std::uint8_t right = kRightColumn;
    for (std::uint8_t left = kLeftColumn; left <= kLineWidth / 2; ++left) {
        ConMoveTo(left, kMiddleRow);
        ConWrite(' ');
        ConMoveTo(right, kMiddleRow);
        ConWrite(' ');
        --right;
        WaitMilliseconds(kColumnPause);
    }
    WaitMilliseconds(kFinalPause);
}

}  // namespace text_effects
