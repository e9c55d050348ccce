/*
 * Turns SDL key presses into PC key positions and into the words the PC's keyboard interrupt would
 * store. One constant table pairs SDL scan codes with make codes; it is handed out whole, and
 * KeyWordForHost searches it before leaving the effect of the modifiers to sim/keyboard. The tests
 * for Ctrl+Break and for the window's shortcuts read the same SDL key record without using the
 * table. Nothing here keeps state between calls.
 */
#include "app/intro/host_keys.h"

#include <algorithm>

#include "sim/keyboard/keyboard.h"

namespace app {
namespace {

namespace kb = sim::keyboard;

constexpr HostKey Main(SDL_Scancode host, std::uint8_t make) { return {host, make, false}; }
// The flag separates keys that share a make code: Return and the keypad's Enter are both 0x1C, the
// keypad's 7 and Home both 0x47.
constexpr HostKey Gray(SDL_Scancode host, std::uint8_t make) { return {host, make, true}; }

// A host scan code stands here once, since the search stops at the first match; a make code may
// repeat, as 0x2B does. Shift, Ctrl, Alt and the lock keys have no entry, so pressing one alone
// yields no word.
constexpr HostKey kHostKeys[] = {
    Main(SDL_SCANCODE_ESCAPE, 0x01),
    Main(SDL_SCANCODE_1, 0x02), Main(SDL_SCANCODE_2, 0x03), Main(SDL_SCANCODE_3, 0x04), Main(SDL_SCANCODE_4, 0x05),
    Main(SDL_SCANCODE_5, 0x06), Main(SDL_SCANCODE_6, 0x07), Main(SDL_SCANCODE_7, 0x08), Main(SDL_SCANCODE_8, 0x09),
    Main(SDL_SCANCODE_9, 0x0A), Main(SDL_SCANCODE_0, 0x0B), Main(SDL_SCANCODE_MINUS, 0x0C),
    Main(SDL_SCANCODE_EQUALS, 0x0D), Main(SDL_SCANCODE_BACKSPACE, 0x0E), Main(SDL_SCANCODE_TAB, 0x0F),
    Main(SDL_SCANCODE_Q, 0x10), Main(SDL_SCANCODE_W, 0x11), Main(SDL_SCANCODE_E, 0x12), Main(SDL_SCANCODE_R, 0x13),
    Main(SDL_SCANCODE_T, 0x14), Main(SDL_SCANCODE_Y, 0x15), Main(SDL_SCANCODE_U, 0x16), Main(SDL_SCANCODE_I, 0x17),
    Main(SDL_SCANCODE_O, 0x18), Main(SDL_SCANCODE_P, 0x19), Main(SDL_SCANCODE_LEFTBRACKET, 0x1A),
    Main(SDL_SCANCODE_RIGHTBRACKET, 0x1B), Main(SDL_SCANCODE_RETURN, 0x1C),
    Main(SDL_SCANCODE_A, 0x1E), Main(SDL_SCANCODE_S, 0x1F), Main(SDL_SCANCODE_D, 0x20), Main(SDL_SCANCODE_F, 0x21),
    Main(SDL_SCANCODE_G, 0x22), Main(SDL_SCANCODE_H, 0x23), Main(SDL_SCANCODE_J, 0x24), Main(SDL_SCANCODE_K, 0x25),
    Main(SDL_SCANCODE_L, 0x26), Main(SDL_SCANCODE_SEMICOLON, 0x27), Main(SDL_SCANCODE_APOSTROPHE, 0x28),
    Main(SDL_SCANCODE_GRAVE, 0x29), Main(SDL_SCANCODE_BACKSLASH, 0x2B),
    // The ISO keyboard's key left of Z and the one left of Enter sit where the US keyboard has the backslash.
    Main(SDL_SCANCODE_NONUSBACKSLASH, 0x2B), Main(SDL_SCANCODE_NONUSHASH, 0x2B),
    Main(SDL_SCANCODE_Z, 0x2C), Main(SDL_SCANCODE_X, 0x2D), Main(SDL_SCANCODE_C, 0x2E), Main(SDL_SCANCODE_V, 0x2F),
    Main(SDL_SCANCODE_B, 0x30), Main(SDL_SCANCODE_N, 0x31), Main(SDL_SCANCODE_M, 0x32),
    Main(SDL_SCANCODE_COMMA, 0x33), Main(SDL_SCANCODE_PERIOD, 0x34), Main(SDL_SCANCODE_SLASH, 0x35),
    Main(SDL_SCANCODE_KP_MULTIPLY, 0x37), Main(SDL_SCANCODE_SPACE, 0x39),
    Main(SDL_SCANCODE_F1, 0x3B), Main(SDL_SCANCODE_F2, 0x3C), Main(SDL_SCANCODE_F3, 0x3D), Main(SDL_SCANCODE_F4, 0x3E),
    Main(SDL_SCANCODE_F5, 0x3F), Main(SDL_SCANCODE_F6, 0x40), Main(SDL_SCANCODE_F7, 0x41), Main(SDL_SCANCODE_F8, 0x42),
    Main(SDL_SCANCODE_F9, 0x43), Main(SDL_SCANCODE_F10, 0x44),
    Main(SDL_SCANCODE_KP_7, 0x47), Main(SDL_SCANCODE_KP_8, 0x48), Main(SDL_SCANCODE_KP_9, 0x49),
    Main(SDL_SCANCODE_KP_MINUS, 0x4A), Main(SDL_SCANCODE_KP_4, 0x4B), Main(SDL_SCANCODE_KP_5, 0x4C),
    Main(SDL_SCANCODE_KP_6, 0x4D), Main(SDL_SCANCODE_KP_PLUS, 0x4E), Main(SDL_SCANCODE_KP_1, 0x4F),
    Main(SDL_SCANCODE_KP_2, 0x50), Main(SDL_SCANCODE_KP_3, 0x51), Main(SDL_SCANCODE_KP_0, 0x52),
    Main(SDL_SCANCODE_KP_PERIOD, 0x53), Main(SDL_SCANCODE_F11, 0x57), Main(SDL_SCANCODE_F12, 0x58),
    Gray(SDL_SCANCODE_KP_ENTER, 0x1C), Gray(SDL_SCANCODE_KP_DIVIDE, 0x35),
    Gray(SDL_SCANCODE_HOME, 0x47), Gray(SDL_SCANCODE_UP, 0x48), Gray(SDL_SCANCODE_PAGEUP, 0x49),
    Gray(SDL_SCANCODE_LEFT, 0x4B), Gray(SDL_SCANCODE_RIGHT, 0x4D), Gray(SDL_SCANCODE_END, 0x4F),
    Gray(SDL_SCANCODE_DOWN, 0x50), Gray(SDL_SCANCODE_PAGEDOWN, 0x51), Gray(SDL_SCANCODE_INSERT, 0x52),
    Gray(SDL_SCANCODE_DELETE, 0x53),
};

// KMOD_CTRL covers both the left and the right key, so either one counts.
bool CtrlHeld(const SDL_Keysym& key) { return (key.mod & KMOD_CTRL) != 0; }

}  // namespace

std::span<const HostKey> HostKeys() { return kHostKeys; }

bool IsCtrlBreak(const SDL_Keysym& key) {
    // Ctrl+Pause arrives as Pause, or as Cancel on keyboards whose firmware sends Break.
    const bool breakKey = key.scancode == SDL_SCANCODE_PAUSE || key.scancode == SDL_SCANCODE_CANCEL ||
                          key.scancode == SDL_SCANCODE_SCROLLLOCK || key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL;
    return breakKey && CtrlHeld(key);
}

// Enter and F5 are in the table as well, so KeyWordForHost does not filter these shortcuts out: a
// caller that wants them kept from the PC has to ask here first.
std::optional<WindowCommand> WindowCommandFor(const SDL_Keysym& key) {
    // True when the given modifier is held and neither of the other two is. Ctrl+Shift+F5 leaves
    // the Shift bit after the mask and is refused; Num Lock and Caps Lock lie outside the mask and
    // do not matter.
    const auto only = [&](int modifier) {
        return (key.mod & modifier) != 0 && (key.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT) & ~modifier) == 0;
    };
    const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && only(KMOD_ALT)) return WindowCommand::FullScreen;
    if (key.scancode == SDL_SCANCODE_F5 && only(KMOD_CTRL)) return WindowCommand::Screenshot;
    // Refusing Ctrl here keeps Ctrl+Alt+Pause for IsCtrlBreak, so one press of Pause is never
    // both.
    if ((key.scancode == SDL_SCANCODE_PAUSE || key.sym == SDLK_PAUSE) && only(KMOD_ALT)) return WindowCommand::Pause;
    return std::nullopt;
}

std::optional<std::uint16_t> KeyWordForHost(const SDL_Keysym& key) {
    const auto* host = std::find_if(std::begin(kHostKeys), std::end(kHostKeys),
                                    [&](const HostKey& k) { return k.host == key.scancode; });
    if (host == std::end(kHostKeys)) return std::nullopt;
    // Both parts are needed to find the key: 0x48 alone could be the keypad's 8 or the gray Up.
    const kb::Key* pc = kb::FindKey(host->make, host->gray);
    if (pc == nullptr) return std::nullopt;
    // The modifiers come from the state SDL recorded with this press, so no earlier presses need
    // to be tracked.
    return kb::StoredWord(*pc, {.shift = (key.mod & KMOD_SHIFT) != 0,
                                .ctrl = CtrlHeld(key),
                                .alt = (key.mod & KMOD_ALT) != 0,
                                .numLock = (key.mod & KMOD_NUM) != 0,
                                .capsLock = (key.mod & KMOD_CAPS) != 0});
}

}  // namespace app
