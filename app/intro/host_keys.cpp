#include "app/intro/host_keys.h"

#include <string_view>

#include "app/intro/key_words.h"
#include "sim/key_words.h"

namespace app {
namespace {

using sim::keys::Special;

bool CtrlHeld(const SDL_Keysym& key) { return (key.mod & KMOD_CTRL) != 0; }
bool ShiftHeld(const SDL_Keysym& key) { return (key.mod & KMOD_SHIFT) != 0; }

// What Shift makes of the digit keys 0-9 on a US keyboard.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

std::optional<Special> SpecialKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_SPACE: return Special::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Special::Enter;
    case SDLK_ESCAPE: return Special::Escape;
    case SDLK_BACKSPACE: return Special::Backspace;
    case SDLK_TAB: return Special::Tab;
    case SDLK_UP: return Special::Up;
    case SDLK_DOWN: return Special::Down;
    case SDLK_LEFT: return Special::Left;
    case SDLK_RIGHT: return Special::Right;
    default: return std::nullopt;
    }
}

}  // namespace

bool IsCtrlBreak(const SDL_Keysym& key) {
    // Ctrl+Pause arrives as Pause, or as Cancel on keyboards whose firmware sends Break.
    const bool breakKey = key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL || key.sym == SDLK_SCROLLLOCK;
    return breakKey && CtrlHeld(key);
}

std::optional<std::uint16_t> KeyWordForHost(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) {
        const char letter = static_cast<char>('a' + (sym - SDLK_a));
        if (CtrlHeld(key)) return sim::keys::CtrlKeyWord(letter);  // Ctrl-C: 2E03h
        return sim::keys::KeyWord(ShiftHeld(key) ? static_cast<char>(letter - 'a' + 'A') : letter);
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        if (CtrlHeld(key)) return std::nullopt;
        const auto digit = static_cast<std::size_t>(sym - SDLK_0);
        return sim::keys::KeyWord(ShiftHeld(key) ? kShiftedDigits[digit] : static_cast<char>('0' + digit));
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        return FunctionKeyWord(sym - SDLK_F1 + 1, {ShiftHeld(key), CtrlHeld(key)});
    }
    if (const auto special = SpecialKey(sym)) return sim::keys::KeyWord(*special);
    return std::nullopt;
}

}  // namespace app
