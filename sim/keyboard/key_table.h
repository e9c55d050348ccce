// The PC keyboard's key table: every key of the 101/102-key enhanced
// keyboard (US layout) that gives a key word, with its make code and the
// word the BIOS keyboard interrupt (int 09h) stores in its buffer in each
// shift state. The window, the --key names and --list-keys all read it.
//
//   key word   15-8 --------  scan code
//               7-0 --------  character (00h: none, as for F1 or Alt+A)
//
//   make code  scan code set 1; the gray keys of the enhanced keyboard
//              (cursor block, keypad Enter and /) come after an E0h prefix
//
// The enhanced keyboard's words that older programs must not see are
// marked in the stored word itself:
//
//   character E0h       a gray key; the standard read gives character 00h
//   scan code E0h       keypad Enter or /; the standard read gives 1Ch, 35h
//   character F0h       a combination the older BIOS did not have (Alt+Esc,
//                       keypad 5 without Num Lock); the extended read gives 00h
//   scan code above 84h F11, F12, Ctrl+Up and the like
//
// int 16h 00h/01h (the standard functions, which DOS programs of the time
// use) translate the gray keys and skip the enhanced-only words, taking them
// out of the buffer; 10h/11h (the extended functions) give every word.
//
// Shift states, highest first: Alt, Ctrl, Shift, plain. Caps Lock swaps
// Shift for letters, Num Lock for the keypad's digit keys. Alt with a keypad
// digit enters a character code and stores nothing by itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sim::keyboard {

// What Ctrl-C and Ctrl-Break leave in the buffer.
inline constexpr std::uint16_t kCtrlC = 0x2E03;
inline constexpr std::uint16_t kCtrlBreak = 0x0000;

// Where int 09h stores nothing.
inline constexpr std::uint16_t kNoWord = 0xFFFF;

enum class Group : std::uint8_t {
    Letter,  // Caps Lock swaps Shift
    Keypad,  // the digit keys of the keypad: Num Lock swaps Shift
    Other,
};

enum State : std::uint8_t { kPlain, kShift, kCtrl, kAlt, kStates };

struct Key {
    std::string_view name;  // for --key and --list-keys
    std::uint8_t make = 0;  // scan code set 1
    bool gray = false;      // sent after E0h
    Group group = Group::Other;
    std::array<std::uint16_t, kStates> words{};  // as stored; kNoWord for none
};

struct Shifts {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool numLock = false;
    bool capsLock = false;
};

// Every key, in make-code order, the gray keys last.
std::span<const Key> Keys();

// By name (lower case, as in the table) or by make code.
const Key* FindKey(std::string_view name);
const Key* FindKey(std::uint8_t make, bool gray);

// The word int 09h stores for `key` pressed with `shifts`, if any.
std::optional<std::uint16_t> StoredWord(const Key& key, Shifts shifts);

// A stored word as int 16h 00h/01h give it; none: skipped.
std::optional<std::uint16_t> StandardWord(std::uint16_t stored);
// A stored word as int 16h 10h/11h give it.
std::uint16_t ExtendedWord(std::uint16_t stored);

}  // namespace sim::keyboard
