/*
 * Turns key names into the words the simulated keyboard stores, and lists the whole key table by
 * the same route. A name is lower-cased, stripped of its modifiers and looked up, and the key with
 * its shift state goes to kb::StoredWord. The list asks that function once for each column, and
 * Shown turns the answer into what a program reads. Both start from kScriptedLocks, so scripted
 * keys and the list agree on Num Lock.
 */
#include "app/intro/key_names.h"

#include <cctype>
#include <cstdio>

#include "sim/keyboard/keyboard.h"

namespace app {
namespace {

namespace kb = sim::keyboard;

// Scripted keys are pressed as the window's host usually has the keyboard: Num Lock on.
constexpr kb::Shifts kScriptedLocks{.numLock = true};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Takes "shift+", "ctrl+" or "alt+" off the front of `name`; false when there is none.
bool TakeModifier(std::string_view& name, kb::Shifts& shifts) {
    struct Prefix {
        std::string_view word;
        bool kb::Shifts::*flag;
    };
    for (const Prefix& p : {Prefix{"shift", &kb::Shifts::shift}, Prefix{"ctrl", &kb::Shifts::ctrl},
                            Prefix{"alt", &kb::Shifts::alt}}) {
        // The size test comes first: it keeps the index in range and demands something after the
        // sign. "ctrl-c" leaves "c", while a bare "ctrl+" is not taken and is looked up as it
        // stands.
        if (name.size() > p.word.size() + 1 && name.starts_with(p.word) &&
            (name[p.word.size()] == '+' || name[p.word.size()] == '-')) {
            shifts.*p.flag = true;
            name.remove_prefix(p.word.size() + 1);
            return true;
        }
    }
    return false;
}

// The word as int 16h 00h gives it, or the extended one marked with '*'.
std::string Shown(std::optional<std::uint16_t> stored) {
    if (!stored) return "-";
    char text[8];
    if (const auto standard = kb::StandardWord(*stored)) {
        std::snprintf(text, sizeof text, "%04X", *standard);
    } else {
        std::snprintf(text, sizeof text, "%04X*", kb::ExtendedWord(*stored));
    }
    return text;
}

}  // namespace

std::optional<std::uint16_t> KeyWordByName(std::string_view name) {
    const std::string lower = Lower(name);
    // A view into `lower`, which therefore has to outlive the lookup.
    std::string_view rest = lower;
    kb::Shifts shifts = kScriptedLocks;
    // Modifiers may be stacked in either order, as in "ctrl+shift+f1"; one given twice just sets
    // its flag again.
    while (TakeModifier(rest, shifts)) {}
    const kb::Key* key = kb::FindKey(rest);
    if (key == nullptr) return std::nullopt;
    return kb::StoredWord(*key, shifts);
}

// Both results are dereferenced untested, so the key table must keep a "space" that gives a word
// without modifiers.
std::uint16_t SpaceKeyWord() { return *kb::StoredWord(*kb::FindKey("space"), {}); }

std::string KeyListText() {
    std::string text =
        "Key names for --key T:NAME, with the key word (scan code and character,\n"
        "hex) a DOS program reads for each through int 16h 00h, plain and with\n"
        "Shift, Ctrl or Alt. A name may follow shift+, ctrl+ or alt+ (ctrl+c,\n"
        "alt+x); keypad keys are pressed with Num Lock on. '-': the key gives no\n"
        "word so; '*': a word of the enhanced keyboard, which only int 16h 10h\n"
        "reads (00h skips it). Ctrl-Break is --ctrl-break T.\n\n"
        "name       make   plain  shift  ctrl   alt\n";
    for (const kb::Key& key : kb::Keys()) {
        kb::Shifts shifts = kScriptedLocks;
        const auto word = [&](bool kb::Shifts::*flag) {
            // Works on a copy, so one column's modifier does not carry over into the next.
            kb::Shifts s = shifts;
            if (flag != nullptr) s.*flag = true;
            return Shown(kb::StoredWord(key, s));
        };
        char make[8];
        std::snprintf(make, sizeof make, key.gray ? "E0 %02X" : "%02X", key.make);
        char line[96];
        std::snprintf(line, sizeof line, "%-10s %-6s %-6s %-6s %-6s %s\n", std::string(key.name).c_str(), make,
                      word(nullptr).c_str(), word(&kb::Shifts::shift).c_str(), word(&kb::Shifts::ctrl).c_str(),
                      word(&kb::Shifts::alt).c_str());
        text += line;
    }
    return text;
}

}  // namespace app
