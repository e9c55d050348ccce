// The names of PC keys for scripted input (--key T:NAME) and their list
// (--list-keys), read from the simulated PC's key table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// A key of sim/keyboard/key_table.h by its name, optionally after "shift+",
// "ctrl+" or "alt+" (or with '-': "ctrl-c"), case not mattering; keypad
// keys with Num Lock on. The word the keyboard interrupt stores, or none
// for an unknown name or a combination that gives no key word.
std::optional<std::uint16_t> KeyWordByName(std::string_view name);

std::uint16_t SpaceKeyWord();

// The text of --list-keys: every name with the key words a program reads.
std::string KeyListText();

}  // namespace app
