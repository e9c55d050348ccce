/*
 * Builds BIOS key words from names without a full key table. KeyWordByName tries ctrl-c, then
 * single letters and digits, then function keys, then the names in kNamed. Function key words are
 * computed from the first scan code of a run, which FunctionKeyWord also does for callers that
 * have a number and modifiers.
 */
#include "app/intro/key_words.h"

#include <array>
#include <cctype>
#include <string>

#include "sim/key_words.h"

namespace app {
namespace {

using sim::keys::Special;

struct Named {
    std::string_view name;
    Special key;
};

constexpr std::array<Named, 9> kNamed = {{
    {"space", Special::Space},
    {"enter", Special::Enter},
    {"esc", Special::Escape},
    {"backspace", Special::Backspace},
    {"tab", Special::Tab},
    {"up", Special::Up},
    {"down", Special::Down},
    {"left", Special::Left},
    {"right", Special::Right},
}};

// Scan codes of F1 in each shift state, and of F11 (F11 and F12 came with
// the enhanced keyboard and sit apart from F1-F10).
constexpr std::uint8_t kF1Plain = 0x3B, kF1Shift = 0x54, kF1Ctrl = 0x5E;
constexpr std::uint8_t kF11Plain = 0x85, kF11Shift = 0x87, kF11Ctrl = 0x89;

// Reads only the form: "f0" and "f01" are refused for the leading zero, but "f99" gives 99 and is
// left to the range check in FunctionKeyWord.
std::optional<int> FunctionKeyNumber(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f' || name[1] == '0') return std::nullopt;
    int n = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::optional<std::uint16_t> FunctionKeyWord(int n, Modifiers mods) {
    if (n < 1 || n > 12) return std::nullopt;
    const bool enhanced = n > 10;
    const int offset = enhanced ? n - 11 : n - 1;
    // Ctrl wins when Shift is held too. Scan codes run on from the first of each group: Shift+F10
    // is 54h + 9 = 5Dh, word 5D00h; Ctrl+F12 is 89h + 1 = 8Ah, word 8A00h.
    const std::uint8_t first = mods.ctrl    ? (enhanced ? kF11Ctrl : kF1Ctrl)
                               : mods.shift ? (enhanced ? kF11Shift : kF1Shift)
                                            : (enhanced ? kF11Plain : kF1Plain);
    return static_cast<std::uint16_t>((first + offset) << 8);
}

std::uint16_t SpaceKeyWord() { return sim::keys::KeyWord(Special::Space); }

std::optional<std::uint16_t> KeyWordByName(std::string_view name) {
    std::string lower(name);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    if (lower == "ctrl-c") return sim::keys::kCtrlC;
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) return sim::keys::KeyWord(lower[0]);
    if (const auto n = FunctionKeyNumber(lower)) return FunctionKeyWord(*n, {});
    for (const auto& named : kNamed) {
        if (named.name == lower) return sim::keys::KeyWord(named.key);
    }
    return std::nullopt;
}

}  // namespace app
