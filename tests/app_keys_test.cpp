// The window's host keys and the --key names reach the simulated PC with the
// key words of a PC keyboard: every host key, plain and with Shift, Ctrl and
// Alt, read back through int 16h as a program reads it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/intro/host_keys.h"
#include "app/intro/key_names.h"
#include "sim/keyboard/keyboard.h"
#include "sim_fixture.h"

namespace {

using sim::kMillisecond;
using sim_test::Int16;

// KeyWordForHost and KeyWordByName report a missing word as an empty optional, and this value
// stands in for it so that one equality check covers both outcomes. It must stay different from
// every word in the tables below.
constexpr std::uint16_t kNone = 0xFFFF;  // no key word

// In the character rows the high byte is the scan code and the low byte the character: 0x1E61 is
// scan code 1Eh with 'a'. The order of the fields matters, as the rows below are filled in by
// position.
struct Expected {
    std::uint16_t plain, shift, ctrl, alt;  // as int 16h 10h gives them, Num Lock on
};

// The BIOS key words of the enhanced keyboard, by host key.
std::map<SDL_Scancode, Expected> BiosWords() {
    // Keys with no regular pattern are written out here; letters and F1 to F10 are added further
    // down. The map has to match app::HostKeys() key for key, since the test using it looks up
    // each host key and then compares the sizes.
    std::map<SDL_Scancode, Expected> words = {
        {SDL_SCANCODE_ESCAPE, {0x011B, 0x011B, 0x011B, 0x0100}},
        {SDL_SCANCODE_1, {0x0231, 0x0221, kNone, 0x7800}},
        {SDL_SCANCODE_2, {0x0332, 0x0340, 0x0300, 0x7900}},
        {SDL_SCANCODE_3, {0x0433, 0x0423, kNone, 0x7A00}},
        {SDL_SCANCODE_4, {0x0534, 0x0524, kNone, 0x7B00}},
        {SDL_SCANCODE_5, {0x0635, 0x0625, kNone, 0x7C00}},
        {SDL_SCANCODE_6, {0x0736, 0x075E, 0x071E, 0x7D00}},
        {SDL_SCANCODE_7, {0x0837, 0x0826, kNone, 0x7E00}},
        {SDL_SCANCODE_8, {0x0938, 0x092A, kNone, 0x7F00}},
        {SDL_SCANCODE_9, {0x0A39, 0x0A28, kNone, 0x8000}},
        {SDL_SCANCODE_0, {0x0B30, 0x0B29, kNone, 0x8100}},
        {SDL_SCANCODE_MINUS, {0x0C2D, 0x0C5F, 0x0C1F, 0x8200}},
        {SDL_SCANCODE_EQUALS, {0x0D3D, 0x0D2B, kNone, 0x8300}},
        {SDL_SCANCODE_BACKSPACE, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
        {SDL_SCANCODE_TAB, {0x0F09, 0x0F00, 0x9400, 0xA500}},
        {SDL_SCANCODE_LEFTBRACKET, {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00}},
        {SDL_SCANCODE_RIGHTBRACKET, {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00}},
        {SDL_SCANCODE_RETURN, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
        {SDL_SCANCODE_SEMICOLON, {0x273B, 0x273A, kNone, 0x2700}},
        {SDL_SCANCODE_APOSTROPHE, {0x2827, 0x2822, kNone, 0x2800}},
        {SDL_SCANCODE_GRAVE, {0x2960, 0x297E, kNone, 0x2900}},
        {SDL_SCANCODE_BACKSLASH, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}},
        {SDL_SCANCODE_NONUSBACKSLASH, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}},
        {SDL_SCANCODE_NONUSHASH, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}},
        {SDL_SCANCODE_COMMA, {0x332C, 0x333C, kNone, 0x3300}},
        {SDL_SCANCODE_PERIOD, {0x342E, 0x343E, kNone, 0x3400}},
        {SDL_SCANCODE_SLASH, {0x352F, 0x353F, kNone, 0x3500}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x372A, 0x372A, 0x9600, 0x3700}},
        {SDL_SCANCODE_SPACE, {0x3920, 0x3920, 0x3920, 0x3920}},
        {SDL_SCANCODE_F11, {0x8500, 0x8700, 0x8900, 0x8B00}},
        {SDL_SCANCODE_F12, {0x8600, 0x8800, 0x8A00, 0x8C00}},
        {SDL_SCANCODE_KP_7, {0x4737, 0x4700, 0x7700, kNone}},
        {SDL_SCANCODE_KP_8, {0x4838, 0x4800, 0x8D00, kNone}},
        {SDL_SCANCODE_KP_9, {0x4939, 0x4900, 0x8400, kNone}},
        {SDL_SCANCODE_KP_MINUS, {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}},
        {SDL_SCANCODE_KP_4, {0x4B34, 0x4B00, 0x7300, kNone}},
        {SDL_SCANCODE_KP_5, {0x4C35, 0x4C00, 0x8F00, kNone}},
        {SDL_SCANCODE_KP_6, {0x4D36, 0x4D00, 0x7400, kNone}},
        {SDL_SCANCODE_KP_PLUS, {0x4E2B, 0x4E2B, 0x9000, 0x4E00}},
        {SDL_SCANCODE_KP_1, {0x4F31, 0x4F00, 0x7500, kNone}},
        {SDL_SCANCODE_KP_2, {0x5032, 0x5000, 0x9100, kNone}},
        {SDL_SCANCODE_KP_3, {0x5133, 0x5100, 0x7600, kNone}},
        {SDL_SCANCODE_KP_0, {0x5230, 0x5200, 0x9200, kNone}},
        {SDL_SCANCODE_KP_PERIOD, {0x532E, 0x5300, 0x9300, kNone}},
        {SDL_SCANCODE_KP_ENTER, {0xE00D, 0xE00D, 0xE00A, 0xA600}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE02F, 0xE02F, 0x9500, 0xA400}},
        {SDL_SCANCODE_HOME, {0x47E0, 0x47E0, 0x77E0, 0x9700}},
        {SDL_SCANCODE_UP, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},
        {SDL_SCANCODE_PAGEUP, {0x49E0, 0x49E0, 0x84E0, 0x9900}},
        {SDL_SCANCODE_LEFT, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},
        {SDL_SCANCODE_RIGHT, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},
        {SDL_SCANCODE_END, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},
        {SDL_SCANCODE_DOWN, {0x50E0, 0x50E0, 0x91E0, 0xA000}},
        {SDL_SCANCODE_PAGEDOWN, {0x51E0, 0x51E0, 0x76E0, 0xA100}},
        {SDL_SCANCODE_INSERT, {0x52E0, 0x52E0, 0x92E0, 0xA200}},
        {SDL_SCANCODE_DELETE, {0x53E0, 0x53E0, 0x93E0, 0xA300}},
    };
    // Letters: the character, its capital, its control code, and 00h with Alt.
    const auto word = [](int scan, int c) { return static_cast<std::uint16_t>(scan << 8 | c); };
    // Counts letters over all three rows, so it is not reset with `i`.
    int at = 0;
    // Scan codes run on along a row of the keyboard, not along the alphabet, so each row needs its
    // first code: 'q' is 10h, 'w' 11h, and 'a' starts again at 1Eh.
    const std::pair<const char*, int> rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
    for (const auto& [row, first] : rows) {
        for (int i = 0; row[i] != '\0'; ++i, ++at) {
            const char c = row[i];
            // SDL numbers the letters alphabetically, so the host key comes from the character
            // while the scan code comes from the place in the row. For 's' that is SDL_SCANCODE_A
            // + 18 and 1Eh + 1 = 1Fh, giving 1F73h, 1F53h, 1F13h and 1F00h.
            const auto host = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
            words[host] = {word(first + i, c), word(first + i, c - 'a' + 'A'), word(first + i, c - 'a' + 1),
                           word(first + i, 0)};
        }
    }
    // 10 + 9 + 7 letters. A letter dropped from a row would otherwise show up later as a host key
    // without expected words.
    EXPECT_EQ(at, 26);
    // The four series are consecutive for ten keys, with no character: F10 (n = 9) gives 4400h,
    // 5D00h, 6700h and 7100h. F11 and F12 do not continue them and therefore stand in the table
    // above.
    for (int n = 0; n < 10; ++n) {
        words[static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + n)] = {word(0x3B + n, 0), word(0x54 + n, 0),
                                                                   word(0x5E + n, 0), word(0x68 + n, 0)};
    }
    return words;
}

// Builds the key event by hand, so no SDL window or event queue is needed. SDL_SCANCODE_TO_KEYCODE
// marks the scancode as a key code, so `sym` is not the character even for a letter:
// SDL_SCANCODE_A does not give SDLK_a here.
SDL_Keysym Press(SDL_Scancode host, Uint16 mod) {
    SDL_Keysym key{};
    key.scancode = host;
    key.sym = SDL_SCANCODE_TO_KEYCODE(host);
    key.mod = mod;
    return key;
}

// The host key pressed, then read back through int 16h 10h: none if the
// front end passes nothing on.
std::uint16_t ReadBack(SDL_Scancode host, Uint16 mod) {
    // An empty result ends here, before the machine is asked: function 10h of int 16h waits for a
    // key, and none would come.
    const auto stored = app::KeyWordForHost(Press(host, mod));
    if (!stored) return kNone;
    // A new machine for each key, so no key or shift state is left over from the one before.
    sim::Machine m(sim_test::Quiet(false));
    // The key is due at 1 ms of virtual time and the machine is run to 2 ms, so it has arrived by
    // the time int 16h is called.
    m.ScheduleKey(kMillisecond, *stored);
    m.Spend(2 * kMillisecond);
    // AH = 10h selects the enhanced read, which keeps F11, F12 and the E0h low bytes of the grey
    // keys; the word comes back in AX.
    return Int16(m, 0x1000).ax;
}

// Works in both directions: the lookup finds a host key the reference lacks, and the count at the
// end finds a reference key the front end lacks.
TEST(HostKeys, EveryKeyGivesTheBiosWordsInEachShiftState) {
    const auto expected = BiosWords();
    int checked = 0;
    for (const app::HostKey& key : app::HostKeys()) {
        const auto found = expected.find(key.host);
        // Has to be an ASSERT, as `found` is dereferenced just below.
        ASSERT_NE(found, expected.end()) << SDL_GetScancodeName(key.host) << " has no expected words";
        const char* name = SDL_GetScancodeName(key.host);
        const Expected& e = found->second;
        // Num Lock is on in all four states because the reference words assume it; without it the
        // keypad digits would read as cursor keys. Shift and Alt are pressed on the left and Ctrl
        // on the right, so a one-sided modifier bit has to be enough.
        EXPECT_EQ(ReadBack(key.host, KMOD_NUM), e.plain) << name;
        EXPECT_EQ(ReadBack(key.host, KMOD_NUM | KMOD_LSHIFT), e.shift) << name << " with Shift";
        EXPECT_EQ(ReadBack(key.host, KMOD_NUM | KMOD_RCTRL), e.ctrl) << name << " with Ctrl";
        EXPECT_EQ(ReadBack(key.host, KMOD_NUM | KMOD_LALT), e.alt) << name << " with Alt";
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(expected.size())) << "a key of the reference has no host key";
}

TEST(HostKeys, NumLockAndCapsLockAsTheHostHasThem) {
    // The reverse of the table's Num Lock state: with it off, keypad 7 is Home, and Shift brings
    // back the digit.
    EXPECT_EQ(ReadBack(SDL_SCANCODE_KP_7, 0), 0x4700);  // Home
    EXPECT_EQ(ReadBack(SDL_SCANCODE_KP_7, KMOD_SHIFT), 0x4737);
    EXPECT_EQ(ReadBack(SDL_SCANCODE_KP_5, 0), 0x4C00);
    EXPECT_EQ(ReadBack(SDL_SCANCODE_KP_PERIOD, 0), 0x5300);  // Del
    EXPECT_EQ(ReadBack(SDL_SCANCODE_A, KMOD_CAPS), 0x1E41);
    // Shift undoes Caps Lock for a letter: 61h is 'a' again, where Caps Lock alone gave 41h.
    EXPECT_EQ(ReadBack(SDL_SCANCODE_A, KMOD_CAPS | KMOD_SHIFT), 0x1E61);
    EXPECT_EQ(ReadBack(SDL_SCANCODE_1, KMOD_CAPS), 0x0231);  // Caps Lock shifts letters only
    // Alt above Ctrl above Shift.
    EXPECT_EQ(ReadBack(SDL_SCANCODE_A, KMOD_CTRL | KMOD_SHIFT), 0x1E01);
    // With both held the low byte is 00h, Alt's, and not 01h, the control code of 'A'.
    EXPECT_EQ(ReadBack(SDL_SCANCODE_A, KMOD_ALT | KMOD_CTRL), 0x1E00);
}

TEST(HostKeys, ModifierAndLockKeysAloneGiveNothingAndCtrlPauseIsBreak) {
    // Pause belongs in this list since without Ctrl it has no key word; with Ctrl it is recognised
    // by IsCtrlBreak below.
    for (const SDL_Scancode host : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT,
                                    SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_PAUSE}) {
        EXPECT_FALSE(app::KeyWordForHost(Press(host, 0))) << SDL_GetScancodeName(host);
    }
    EXPECT_TRUE(app::IsCtrlBreak(Press(SDL_SCANCODE_PAUSE, KMOD_LCTRL)));
    EXPECT_TRUE(app::IsCtrlBreak(Press(SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL)));
    EXPECT_FALSE(app::IsCtrlBreak(Press(SDL_SCANCODE_PAUSE, 0)));
    // KeyWordForHost has a word for Alt+Enter as well, 1C00h in the table above, so whoever
    // handles the event has to choose between the window command and the key.
    EXPECT_EQ(app::WindowCommandFor(Press(SDL_SCANCODE_RETURN, KMOD_LALT)), app::WindowCommand::FullScreen);
    EXPECT_EQ(app::WindowCommandFor(Press(SDL_SCANCODE_RETURN, 0)), std::nullopt);
}

TEST(KeyNames, NameTheKeysOfTheTableWithTheirShiftStates) {
    struct Case {
        const char* name;
        std::uint16_t word;  // as stored; kNone: unknown or no word
    };
    // A capital names the key and not the character, so "A" gives 'a' and Shift has to be spelled
    // out. Both '+' and '-' join a modifier, yet "kp-" is a key whose name ends in '-'. The kNone
    // rows mix known keys without a word in that state, such as "ctrl+1", with unknown names and a
    // modifier without a key.
    const Case cases[] = {
        {"space", 0x3920},     {"a", 0x1E61},       {"A", 0x1E61},        {"shift+a", 0x1E41},
        {"ctrl-c", 0x2E03},    {"Ctrl+C", 0x2E03},  {"alt+x", 0x2D00},    {"ctrl+alt+x", 0x2D00},
        {"esc", 0x011B},       {"f1", 0x3B00},      {"shift+f1", 0x5400}, {"f12", 0x8600},
        {"kp7", 0x4737},       {"shift+kp7", 0x4700}, {"kp-", 0x4A2D},    {"ctrl+kp-", 0x8E00},
        {"up", 0x48E0},        {"kpenter", 0xE00D}, {"minus", 0x0C2D},    {"backslash", 0x2B5C},
        {"ctrl+1", kNone},        {"alt+kp7", kNone},     {"hyper", kNone},        {"f13", kNone},
        {"ctrl+", kNone},         {"shift", kNone},       {"", kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::KeyWordByName(c.name).value_or(kNone), c.word) << c.name;
    }
}

TEST(KeyNames, TheListShowsEveryKeyWithTheWordsAProgramReads) {
    const std::string list = app::KeyListText();
    // The newlines at both ends pin the whole line, column widths included.
    EXPECT_NE(list.find("\nesc        01     011B   011B   011B   0100*\n"), std::string::npos) << list;
    // The list shows 4800h for the plain key where KeyWordByName("up") gives the stored word
    // 48E0h, so the two cannot be compared directly.
    EXPECT_NE(list.find("\nup         E0 48  4800   4800   8DE0*  9800*\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nkp7        47     4737   4700   7700   -\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nf11        57     8500*  8700*  8900*  8B00*\n"), std::string::npos) << list;
    int lines = 0;
    for (const char c : list) lines += c == '\n' ? 1 : 0;
    // Counts newlines, so the last line must end in one too. A line added to the text above the
    // table changes the 8; a key added to Keys() does not.
    EXPECT_EQ(lines, 8 + static_cast<int>(sim::keyboard::Keys().size()));  // the text above the table, a line a key
}

}  // namespace
