// Key words as the BIOS keyboard interrupt stores them for a US keyboard:
// scan code in the high byte, character in the low byte (0 for keys that
// give no character: function and cursor keys).
#pragma once

#include <cstdint>
#include <optional>

namespace sim::keys {

enum class Special : std::uint8_t {
    Escape, Backspace, Tab, Enter, Space,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
};

inline constexpr std::uint16_t kCtrlC = 0x2E03;
inline constexpr std::uint16_t kCtrlBreak = 0x0000;  // what Ctrl-Break leaves in the buffer

std::uint16_t KeyWord(Special key);
// A printable ASCII character (20h-7Eh) typed with or without Shift.
std::optional<std::uint16_t> KeyWord(char c);
// Ctrl with a letter: character 01h-1Ah (Ctrl-C is 2E03h).
std::optional<std::uint16_t> CtrlKeyWord(char letter);

}  // namespace sim::keys
