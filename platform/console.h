// The text console, the millisecond wait and the keyboard of the run time.
//
// The window is the screen found at start-up (normally 80 x 25); positions
// are column then row, counted from 1 within it. Output goes straight into
// the text page in the current attribute; the BIOS cursor follows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Text colours used by the intro.
enum TextColor : std::uint8_t {
    kBlack = 0,
    kLightGrey = 7,
    kDarkGrey = 8,
    kWhite = 15,
};

// The characters ConWrite acts on instead of showing them.
enum Control : char {
    kBeep = 7,
    kBackspace = 8,
    kLineFeed = 10,
    kCarriageReturn = 13,
};
constexpr bool IsControl(char c) { return c == kBeep || c == kBackspace || c == kLineFeed || c == kCarriageReturn; }

// Finds the window (the screen's size in the BIOS data area; a screen in a
// graphics mode is first set to 80 x 25 text) and the attribute under the
// cursor, hooks Ctrl-Break (vector 1Bh). Part of start-up; runs once. Later
// mode sets do not change the window.
void ConsoleStartup();
// Closing of the console output at exit: a pending Ctrl-Break is acted on.
void ConsoleShutdown();

void ConMoveTo(std::uint8_t column, std::uint8_t row);  // outside the window: ignored
void ConSetForeground(std::uint8_t color);
void ConWrite(std::string_view text);
void ConWrite(char c);

void WaitMilliseconds(std::uint16_t ms);

bool KeyWaiting();
char TakeKey();

}  // namespace platform
