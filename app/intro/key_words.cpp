#include "app/intro/key_words.h"

#include <array>
#include <cctype>
#include <string>

namespace app {
namespace {

// Scan codes of the letter keys in alphabetical order (US layout).
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Digits 1-9 are scan codes 02h-0Ah, 0 is 0Bh.
constexpr std::uint8_t DigitScan(int digit) { return digit == 0 ? 0x0B : static_cast<std::uint8_t>(0x01 + digit); }

// F1-F10 are 3Bh-44h; F11 and F12 came later, at 85h and 86h.
constexpr std::uint8_t FunctionScan(int n) { return n <= 10 ? static_cast<std::uint8_t>(0x3A + n) : static_cast<std::uint8_t>(0x85 + n - 11); }

// Shifted and Ctrl'd function keys: 54h-5Dh / 5Eh-67h for F1-F10, 87h/88h and 89h/8Ah for F11/F12.
constexpr std::uint8_t ShiftFunctionScan(int n) { return n <= 10 ? static_cast<std::uint8_t>(0x53 + n) : static_cast<std::uint8_t>(0x87 + n - 11); }
constexpr std::uint8_t CtrlFunctionScan(int n) { return n <= 10 ? static_cast<std::uint8_t>(0x5D + n) : static_cast<std::uint8_t>(0x89 + n - 11); }

constexpr std::uint16_t Word(std::uint8_t scan, std::uint8_t character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

struct Named {
    std::string_view name;
    HostKey key;
    int index;
};

constexpr std::array<Named, 9> kNamed = {{
    {"space", HostKey::Space, 0},
    {"enter", HostKey::Enter, 0},
    {"esc", HostKey::Escape, 0},
    {"backspace", HostKey::Backspace, 0},
    {"tab", HostKey::Tab, 0},
    {"up", HostKey::Up, 0},
    {"down", HostKey::Down, 0},
    {"left", HostKey::Left, 0},
    {"right", HostKey::Right, 0},
}};

}  // namespace

std::optional<std::uint16_t> KeyWordFor(HostKey key, int index, Modifiers mods) {
    switch (key) {
    case HostKey::Letter: {
        if (index < 0 || index >= 26) return std::nullopt;
        const auto scan = kLetterScan[static_cast<std::size_t>(index)];
        if (mods.ctrl) return Word(scan, static_cast<std::uint8_t>(index + 1));
        return Word(scan, static_cast<std::uint8_t>((mods.shift ? 'A' : 'a') + index));
    }
    case HostKey::Digit:
        if (index < 0 || index > 9 || mods.ctrl) return std::nullopt;
        if (mods.shift) {
            constexpr std::string_view kShifted = ")!@#$%^&*(";
            return Word(DigitScan(index), static_cast<std::uint8_t>(kShifted[static_cast<std::size_t>(index)]));
        }
        return Word(DigitScan(index), static_cast<std::uint8_t>('0' + index));
    case HostKey::Space: return Word(0x39, ' ');
    case HostKey::Enter: return mods.ctrl ? Word(0x1C, 0x0A) : Word(0x1C, 0x0D);
    case HostKey::Escape: return Word(0x01, 0x1B);
    case HostKey::Backspace: return mods.ctrl ? Word(0x0E, 0x7F) : Word(0x0E, 0x08);
    case HostKey::Tab: return mods.shift ? Word(0x0F, 0x00) : Word(0x0F, 0x09);
    case HostKey::Function:
        if (index < 1 || index > 12) return std::nullopt;
        if (mods.ctrl) return Word(CtrlFunctionScan(index), 0);
        if (mods.shift) return Word(ShiftFunctionScan(index), 0);
        return Word(FunctionScan(index), 0);
    case HostKey::Up: return Word(0x48, 0);
    case HostKey::Down: return Word(0x50, 0);
    case HostKey::Left: return Word(0x4B, 0);
    case HostKey::Right: return Word(0x4D, 0);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> KeyWordByName(std::string_view name) {
    std::string lower(name);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    if (lower == "ctrl-c") return kKeyCtrlC;
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') {
        return KeyWordFor(HostKey::Letter, lower[0] - 'a', {});
    }
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') {
        return KeyWordFor(HostKey::Digit, lower[0] - '0', {});
    }
    if ((lower.size() == 2 || lower.size() == 3) && lower[0] == 'f') {
        int n = 0;
        for (std::size_t i = 1; i < lower.size(); ++i) {
            if (lower[i] < '0' || lower[i] > '9') return std::nullopt;
            n = n * 10 + (lower[i] - '0');
        }
        if (lower[1] == '0') return std::nullopt;
        return KeyWordFor(HostKey::Function, n, {});
    }
    for (const auto& named : kNamed) {
        if (named.name == lower) return KeyWordFor(named.key, named.index, {});
    }
    return std::nullopt;
}

}  // namespace app
