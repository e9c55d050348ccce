// Host key presses (SDL) as PC keyboard input. Keys are taken by their
// position (SDL scan code), so the PC sees a US keyboard whatever the
// host's layout, as DOS without a keyboard driver does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>

namespace app {

// Where a host key sits on the PC keyboard: its make code, after E0h or not
// (a key of sim/keyboard/key_table.h).
struct HostKey {
    SDL_Scancode host;
    std::uint8_t make;
    bool gray;
};

// Every host key the front end passes on.
std::span<const HostKey> HostKeys();

// Ctrl+Pause/Break or Ctrl+Scroll Lock.
bool IsCtrlBreak(const SDL_Keysym& key);

// The window's own keys, not passed on: Alt+Enter switches full screen,
// Ctrl+F5 saves a screenshot, Alt+Pause pauses and resumes the machine.
enum class WindowCommand { FullScreen, Screenshot, Pause };
std::optional<WindowCommand> WindowCommandFor(const SDL_Keysym& key);

// The word the PC's keyboard interrupt stores for the press, with the
// host's Shift, Ctrl, Alt, Num Lock and Caps Lock; none for keys and
// combinations that give none (Shift alone, Ctrl+1).
std::optional<std::uint16_t> KeyWordForHost(const SDL_Keysym& key);

}  // namespace app
