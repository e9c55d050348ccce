/*
 * Turns a key and its shift state into the word the keyboard buffer stores, and a stored word into
 * what the int 16h reads return. Small constexpr builders fill one table with a word per key and
 * state; FindKey returns pointers into it and StoredWord picks the state's word. StandardWord and
 * ExtendedWord see only the word, not the key, so whatever they need to know about enhanced keys
 * must be marked in the word itself. PeekKey in the keyboard BIOS applies them, and takes words
 * out of the buffer when StandardWord gives none.
 */
#include "key_table.h"

#include <algorithm>

namespace sim::keyboard {
namespace {

constexpr std::uint16_t W(std::uint8_t scan, std::uint8_t character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

constexpr std::uint8_t kGrayCharacter = 0xE0;  // of the gray cursor keys
constexpr std::uint8_t kGrayScan = 0xE0;       // of keypad Enter and /
constexpr std::uint8_t kEnhancedOnly = 0xF0;   // character of an enhanced-only combination
// The limit is inclusive: Ctrl with keypad 9 (8400h) still reaches the standard read, while F11
// (8500h) does not.
constexpr std::uint8_t kLastStandardScan = 0x84;
constexpr std::uint8_t kEnterScan = 0x1C, kSlashScan = 0x35;
constexpr std::uint8_t kCarriageReturn = 0x0D, kLineFeed = 0x0A;

// A letter: its character, Shift's capital, Ctrl's control code, Alt's 00h.
constexpr Key Letter(std::string_view name, std::uint8_t make) {
    // The name must be a single lower-case letter, since the words are computed from it: "a" is
    // 61h, so Shift gives 41h and Ctrl gives 61h - 61h + 1 = 01h.
    const auto c = static_cast<std::uint8_t>(name[0]);
    return {name, make, false, Group::Letter,
            {W(make, c), W(make, static_cast<std::uint8_t>(c - 'a' + 'A')), W(make, static_cast<std::uint8_t>(c - 'a' + 1)),
             W(make, 0)}};
}

// A function key: no character, a scan code of its own in each state (F1-F10
// plain keep their make code; F11 and F12 came later and do not).
constexpr Key Function(std::string_view name, std::uint8_t make, std::uint8_t plain, std::uint8_t shift,
                       std::uint8_t ctrl, std::uint8_t alt) {
    return {name, make, false, Group::Other, {W(plain, 0), W(shift, 0), W(ctrl, 0), W(alt, 0)}};
}
constexpr Key Function(std::string_view name, std::uint8_t make, std::uint8_t shift, std::uint8_t ctrl,
                       std::uint8_t alt) {
    // Passes the make code as the plain scan code too, so F1 stores 3B00h; the number of arguments
    // selects the overload.
    return Function(name, make, make, shift, ctrl, alt);
}

// A gray cursor key: Shift changes nothing; Ctrl gives the keypad key's Ctrl
// code, Alt one of its own.
constexpr Key Gray(std::string_view name, std::uint8_t make, std::uint8_t ctrl, std::uint8_t alt) {
    // The Alt word needs no E0h mark: its scan codes, 97h to A3h, are above 84h, so the standard
    // read skips it anyway. The Ctrl word carries the mark, and its scan code decides: Ctrl+Home
    // (77E0h) is translated to 7700h, Ctrl+Up (8DE0h) is skipped.
    return {name, make, true, Group::Other,
            {W(make, kGrayCharacter), W(make, kGrayCharacter), W(ctrl, kGrayCharacter), W(alt, 0)}};
}

constexpr Key Other(std::string_view name, std::uint8_t make, std::array<std::uint16_t, kStates> words) {
    return {name, make, false, Group::Other, words};
}

// A keypad digit key; its words are those without Num Lock.
constexpr Key Keypad(std::string_view name, std::uint8_t make, std::array<std::uint16_t, kStates> words) {
    return {name, make, false, Group::Keypad, words};
}

// The words of a row stand in the order of State, which StoredWord uses as the index. A character
// of 00h is still a stored word, as in 0300h for Ctrl+2; only kNoWord means that the combination
// stores nothing.
constexpr Key kKeys[] = {
    //     name          make   plain          Shift          Ctrl           Alt
    Other("esc",         0x01, {W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0xF0)}),
    Other("1",           0x02, {W(0x02, '1'),  W(0x02, '!'),  kNoWord,       W(0x78, 0)}),
    Other("2",           0x03, {W(0x03, '2'),  W(0x03, '@'),  W(0x03, 0x00), W(0x79, 0)}),
    Other("3",           0x04, {W(0x04, '3'),  W(0x04, '#'),  kNoWord,       W(0x7A, 0)}),
    Other("4",           0x05, {W(0x05, '4'),  W(0x05, '$'),  kNoWord,       W(0x7B, 0)}),
    Other("5",           0x06, {W(0x06, '5'),  W(0x06, '%'),  kNoWord,       W(0x7C, 0)}),
    Other("6",           0x07, {W(0x07, '6'),  W(0x07, '^'),  W(0x07, 0x1E), W(0x7D, 0)}),
    Other("7",           0x08, {W(0x08, '7'),  W(0x08, '&'),  kNoWord,       W(0x7E, 0)}),
    Other("8",           0x09, {W(0x09, '8'),  W(0x09, '*'),  kNoWord,       W(0x7F, 0)}),
    Other("9",           0x0A, {W(0x0A, '9'),  W(0x0A, '('),  kNoWord,       W(0x80, 0)}),
    Other("0",           0x0B, {W(0x0B, '0'),  W(0x0B, ')'),  kNoWord,       W(0x81, 0)}),
    Other("minus",       0x0C, {W(0x0C, '-'),  W(0x0C, '_'),  W(0x0C, 0x1F), W(0x82, 0)}),
    Other("equals",      0x0D, {W(0x0D, '='),  W(0x0D, '+'),  kNoWord,       W(0x83, 0)}),
    Other("backspace",   0x0E, {W(0x0E, 0x08), W(0x0E, 0x08), W(0x0E, 0x7F), W(0x0E, 0xF0)}),
    Other("tab",         0x0F, {W(0x0F, 0x09), W(0x0F, 0x00), W(0x94, 0x00), W(0xA5, 0)}),
    Letter("q", 0x10), Letter("w", 0x11), Letter("e", 0x12), Letter("r", 0x13), Letter("t", 0x14),
    Letter("y", 0x15), Letter("u", 0x16), Letter("i", 0x17), Letter("o", 0x18), Letter("p", 0x19),
    Other("lbracket",    0x1A, {W(0x1A, '['),  W(0x1A, '{'),  W(0x1A, 0x1B), W(0x1A, 0xF0)}),
    Other("rbracket",    0x1B, {W(0x1B, ']'),  W(0x1B, '}'),  W(0x1B, 0x1D), W(0x1B, 0xF0)}),
    Other("enter",       0x1C, {W(0x1C, 0x0D), W(0x1C, 0x0D), W(0x1C, 0x0A), W(0x1C, 0xF0)}),
    Letter("a", 0x1E), Letter("s", 0x1F), Letter("d", 0x20), Letter("f", 0x21), Letter("g", 0x22),
    Letter("h", 0x23), Letter("j", 0x24), Letter("k", 0x25), Letter("l", 0x26),
    Other("semicolon",   0x27, {W(0x27, ';'),  W(0x27, ':'),  kNoWord,       W(0x27, 0xF0)}),
    Other("quote",       0x28, {W(0x28, '\''), W(0x28, '"'),  kNoWord,       W(0x28, 0xF0)}),
    Other("backquote",   0x29, {W(0x29, '`'),  W(0x29, '~'),  kNoWord,       W(0x29, 0xF0)}),
    Other("backslash",   0x2B, {W(0x2B, '\\'), W(0x2B, '|'),  W(0x2B, 0x1C), W(0x2B, 0xF0)}),
    Letter("z", 0x2C), Letter("x", 0x2D), Letter("c", 0x2E), Letter("v", 0x2F), Letter("b", 0x30),
    Letter("n", 0x31), Letter("m", 0x32),
    Other("comma",       0x33, {W(0x33, ','),  W(0x33, '<'),  kNoWord,       W(0x33, 0xF0)}),
    Other("period",      0x34, {W(0x34, '.'),  W(0x34, '>'),  kNoWord,       W(0x34, 0xF0)}),
    Other("slash",       0x35, {W(0x35, '/'),  W(0x35, '?'),  kNoWord,       W(0x35, 0xF0)}),
    Other("kp*",         0x37, {W(0x37, '*'),  W(0x37, '*'),  W(0x96, 0x00), W(0x37, 0xF0)}),
    Other("space",       0x39, {W(0x39, ' '),  W(0x39, ' '),  W(0x39, ' '),  W(0x39, ' ')}),
    Function("f1", 0x3B, 0x54, 0x5E, 0x68), Function("f2", 0x3C, 0x55, 0x5F, 0x69),
    Function("f3", 0x3D, 0x56, 0x60, 0x6A), Function("f4", 0x3E, 0x57, 0x61, 0x6B),
    Function("f5", 0x3F, 0x58, 0x62, 0x6C), Function("f6", 0x40, 0x59, 0x63, 0x6D),
    Function("f7", 0x41, 0x5A, 0x64, 0x6E), Function("f8", 0x42, 0x5B, 0x65, 0x6F),
    Function("f9", 0x43, 0x5C, 0x66, 0x70), Function("f10", 0x44, 0x5D, 0x67, 0x71),
    Keypad("kp7",        0x47, {W(0x47, 0),    W(0x47, '7'),  W(0x77, 0),    kNoWord}),
    Keypad("kp8",        0x48, {W(0x48, 0),    W(0x48, '8'),  W(0x8D, 0),    kNoWord}),
    Keypad("kp9",        0x49, {W(0x49, 0),    W(0x49, '9'),  W(0x84, 0),    kNoWord}),
    Other("kp-",         0x4A, {W(0x4A, '-'),  W(0x4A, '-'),  W(0x8E, 0),    W(0x4A, 0xF0)}),
    Keypad("kp4",        0x4B, {W(0x4B, 0),    W(0x4B, '4'),  W(0x73, 0),    kNoWord}),
    Keypad("kp5",        0x4C, {W(0x4C, 0xF0), W(0x4C, '5'),  W(0x8F, 0),    kNoWord}),
    Keypad("kp6",        0x4D, {W(0x4D, 0),    W(0x4D, '6'),  W(0x74, 0),    kNoWord}),
    Other("kp+",         0x4E, {W(0x4E, '+'),  W(0x4E, '+'),  W(0x90, 0),    W(0x4E, 0xF0)}),
    Keypad("kp1",        0x4F, {W(0x4F, 0),    W(0x4F, '1'),  W(0x75, 0),    kNoWord}),
    Keypad("kp2",        0x50, {W(0x50, 0),    W(0x50, '2'),  W(0x91, 0),    kNoWord}),
    Keypad("kp3",        0x51, {W(0x51, 0),    W(0x51, '3'),  W(0x76, 0),    kNoWord}),
    Keypad("kp0",        0x52, {W(0x52, 0),    W(0x52, '0'),  W(0x92, 0),    kNoWord}),
    Keypad("kp.",        0x53, {W(0x53, 0),    W(0x53, '.'),  W(0x93, 0),    kNoWord}),
    Function("f11", 0x57, 0x85, 0x87, 0x89, 0x8B), Function("f12", 0x58, 0x86, 0x88, 0x8A, 0x8C),
    // The gray keys, sent after E0h.
    {"kpenter", 0x1C, true, Group::Other, {W(0xE0, 0x0D), W(0xE0, 0x0D), W(0xE0, 0x0A), W(0xA6, 0)}},
    {"kp/",     0x35, true, Group::Other, {W(0xE0, '/'),  W(0xE0, '/'),  W(0x95, 0),    W(0xA4, 0)}},
    Gray("home", 0x47, 0x77, 0x97), Gray("up", 0x48, 0x8D, 0x98), Gray("pageup", 0x49, 0x84, 0x99),
    Gray("left", 0x4B, 0x73, 0x9B), Gray("right", 0x4D, 0x74, 0x9D), Gray("end", 0x4F, 0x75, 0x9F),
    Gray("down", 0x50, 0x91, 0xA0), Gray("pagedown", 0x51, 0x76, 0xA1), Gray("insert", 0x52, 0x92, 0xA2),
    Gray("delete", 0x53, 0x93, 0xA3),
};

constexpr bool NamesUnique() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        for (std::size_t j = i + 1; j < std::size(kKeys); ++j) {
            if (kKeys[i].name == kKeys[j].name) return false;
            // A make code may appear twice if the prefix differs, as 1Ch does for enter and
            // kpenter. With both names and these pairs unique, the first match in either FindKey
            // is the only one.
            if (kKeys[i].make == kKeys[j].make && kKeys[i].gray == kKeys[j].gray) return false;
        }
    }
    return true;
}
static_assert(NamesUnique(), "one row per key");

}  // namespace

std::span<const Key> Keys() { return kKeys; }

// The match is exact, case included; an unknown name gives null. The pointer leads into the static
// table, so callers neither own nor free it.
const Key* FindKey(std::string_view name) {
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return k.name == name; });
    return found == std::end(kKeys) ? nullptr : found;
}

// The prefix flag is part of the lookup because the make code alone is ambiguous: 47h is kp7
// without it and home with it.
const Key* FindKey(std::uint8_t make, bool gray) {
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [&](const Key& k) { return k.make == make && k.gray == gray; });
    return found == std::end(kKeys) ? nullptr : found;
}

std::optional<std::uint16_t> StoredWord(const Key& key, Shifts shifts) {
    std::uint16_t word = kNoWord;
    // Alt is tested first and Ctrl second, so Ctrl+Alt+A gives the Alt word 1E00h, and Shift and
    // the locks count only when neither is down.
    if (shifts.alt) {
        word = key.words[kAlt];
    } else if (shifts.ctrl) {
        word = key.words[kCtrl];
    } else {
        bool shifted = shifts.shift;
        // Caps Lock inverts Shift instead of forcing it, so the two together cancel: the A key
        // then stores 1E61h, a lower-case a.
        if (key.group == Group::Letter && shifts.capsLock) shifted = !shifted;
        // With Num Lock on, kp7 stores 4737h, the digit, and Shift brings back the plain 4700h.
        if (key.group == Group::Keypad && shifts.numLock) shifted = !shifted;
        word = key.words[shifted ? kShift : kPlain];
    }
    // The marker in the table is FFFFh and not zero, because 0000h is a real buffer word, the one
    // Ctrl-Break leaves.
    if (word == kNoWord) return std::nullopt;
    return word;
}

// The order of the tests matters, since each one relies on the cases that those before it have
// already settled.
std::optional<std::uint16_t> StandardWord(std::uint16_t stored) {
    const auto scan = static_cast<std::uint8_t>(stored >> 8);
    const auto character = static_cast<std::uint8_t>(stored);
    // Must come before the limit test, as E0h is above 84h and these keys would be dropped. Keypad
    // Enter (E00Dh) becomes 1C0Dh, with Ctrl E00Ah becomes 1C0Ah, and keypad / (E02Fh) becomes
    // 352Fh.
    if (scan == kGrayScan) {
        const bool enter = character == kCarriageReturn || character == kLineFeed;
        return W(enter ? kEnterScan : kSlashScan, character);
    }
    if (scan > kLastStandardScan) return std::nullopt;
    // Scan code 00h: a character entered with Alt and the keypad, kept whatever its code.
    if (scan == 0) return stored;
    // Reached only with a nonzero scan code: a character F0h or E0h entered by its number, stored
    // as 00F0h or 00E0h, has already been returned unchanged and is not mistaken for a mark.
    if (character == kEnhancedOnly) return std::nullopt;
    // Gray Home, 47E0h, becomes 4700h, the same word as keypad 7 without Num Lock, so a standard
    // read cannot tell the two apart.
    if (character == kGrayCharacter) return W(scan, 0);
    return stored;
}

std::uint16_t ExtendedWord(std::uint16_t stored) {
    const auto scan = static_cast<std::uint8_t>(stored >> 8);
    const auto character = static_cast<std::uint8_t>(stored);
    // Only the F0h mark is removed: Alt+Esc, 01F0h, becomes 0100h, while 47E0h and E00Dh keep
    // theirs, which lets a program recognise the gray keys. Scan code 00h is left out because
    // there F0h is a character that was typed.
    if (scan != 0 && character == kEnhancedOnly) return W(scan, 0);
    return stored;
}

}  // namespace sim::keyboard
