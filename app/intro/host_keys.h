// Host key presses (SDL) as PC keyboard input.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace app {

// Ctrl+Pause/Break or Ctrl+Scroll Lock.
bool IsCtrlBreak(const SDL_Keysym& key);

// The BIOS key word of the press, or none for keys the front end ignores.
std::optional<std::uint16_t> KeyWordForHost(const SDL_Keysym& key);

}  // namespace app
