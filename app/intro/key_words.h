// BIOS key words (scan code high, character low) of the keys the front end
// passes on: by name for scripted input, and the function keys with their
// modifiers. The character and cursor keys come from sim/key_words.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
};

// "space", "enter", "esc", "backspace", "tab", "a"-"z", "0"-"9", "f1"-"f12",
// "up", "down", "left", "right", "ctrl-c"; case does not matter.
std::optional<std::uint16_t> KeyWordByName(std::string_view name);

// F1-F12 (extended: character 0), plain, with Shift or with Ctrl.
std::optional<std::uint16_t> FunctionKeyWord(int n, Modifiers mods);

std::uint16_t SpaceKeyWord();

}  // namespace app
