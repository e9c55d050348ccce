#include "app/intro/host_keys.h"

#include "app/intro/key_words.h"

namespace app {
namespace {

bool CtrlHeld(const SDL_Keysym& key) { return (key.mod & KMOD_CTRL) != 0; }

}  // namespace

bool IsCtrlBreak(const SDL_Keysym& key) {
    // Ctrl+Pause arrives as Pause, or as Cancel on keyboards whose firmware sends Break.
    const bool breakKey = key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL || key.sym == SDLK_SCROLLLOCK;
    return breakKey && CtrlHeld(key);
}

std::optional<std::uint16_t> KeyWordForHost(const SDL_Keysym& key) {
    const Modifiers mods{(key.mod & KMOD_SHIFT) != 0, CtrlHeld(key)};
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return KeyWordFor(HostKey::Letter, sym - SDLK_a, mods);
    if (sym >= SDLK_0 && sym <= SDLK_9) return KeyWordFor(HostKey::Digit, sym - SDLK_0, mods);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return KeyWordFor(HostKey::Function, sym - SDLK_F1 + 1, mods);
    switch (sym) {
    case SDLK_SPACE: return KeyWordFor(HostKey::Space, 0, mods);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyWordFor(HostKey::Enter, 0, mods);
    case SDLK_ESCAPE: return KeyWordFor(HostKey::Escape, 0, mods);
    case SDLK_BACKSPACE: return KeyWordFor(HostKey::Backspace, 0, mods);
    case SDLK_TAB: return KeyWordFor(HostKey::Tab, 0, mods);
    case SDLK_UP: return KeyWordFor(HostKey::Up, 0, mods);
    case SDLK_DOWN: return KeyWordFor(HostKey::Down, 0, mods);
    case SDLK_LEFT: return KeyWordFor(HostKey::Left, 0, mods);
    case SDLK_RIGHT: return KeyWordFor(HostKey::Right, 0, mods);
    default: return std::nullopt;
    }
}

}  // namespace app
