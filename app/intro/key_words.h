// BIOS key words (scan code high, character low) of the keys the front end
// passes on, by name and by host key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

inline constexpr std::uint16_t kKeySpace = 0x3920;
inline constexpr std::uint16_t kKeyCtrlC = 0x2E03;

// "space", "enter", "esc", "backspace", "tab", "a"-"z", "0"-"9", "f1"-"f12",
// "up", "down", "left", "right", "ctrl-c"; case does not matter.
std::optional<std::uint16_t> KeyWordByName(std::string_view name);

// Modifier state of a host key press.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
};

// A key as the host names it (a subset of the PC keyboard, without the
// modifiers themselves).
enum class HostKey {
    Letter, Digit, Space, Enter, Escape, Backspace, Tab, Function, Up, Down, Left, Right,
};

// The key word a PC keyboard gives for `key` (`index`: letter 0-25, digit
// 0-9, function key 1-12), or none where the BIOS stores nothing.
std::optional<std::uint16_t> KeyWordFor(HostKey key, int index, Modifiers mods);

}  // namespace app
