/*
 * Converts between the words of a score line and the bytes they stand for. A line is trimmed and
 * split into views of the caller's text, and readers turn those words into numbers or bytes,
 * throwing TextError with the faulty view attached. The writers do the reverse, sharing the same
 * name table and marker words so that both directions agree. Nothing copies the line, so its
 * buffer must outlive the words and any error being handled.
 */
#include "tools/score/score_words.h"

#include <array>
#include <charconv>

#include "formats/hsc_layout.h"

namespace score {
namespace {

namespace hsc = formats::hsc;

// The position in this table is the semitone within the octave, for reading and writing alike, so
// the order must not change.
constexpr std::array<std::string_view, hsc::kNotesPerOctave> kNoteNames = {
    "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
constexpr std::string_view kNoNote = "...";
constexpr std::string_view kKeyOff = "===";
constexpr std::string_view kNoEffect = "..";
constexpr char kRawPrefix = '$';

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

}  // namespace

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        // Trailing blanks leave i equal to start, and this test keeps them from adding an empty
        // word.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

int ReadNumber(std::string_view word, int low, int high, std::string_view what) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end check rejects trailing characters such as "12x". A value too large for int also sets
    // ec, so it is reported as not a number rather than out of range.
    if (ec != std::errc{} || end != word.data() + word.size())
        throw TextError(std::string(what) + " " + Quoted(word) + " is not a number", word);
    if (value < low || value > high)
        throw TextError(std::string(what) + " " + std::to_string(value) + " is out of range " +
                        std::to_string(low) + ".." + std::to_string(high), word);
    return value;
}

std::uint8_t ReadHexByte(std::string_view word) {
    unsigned value = 0;
    const auto [end, ec] =
        std::from_chars(word.data(), word.data() + word.size(), value, 16);
    // The length check also keeps the value within FF, so the cast below loses nothing.
    if (word.size() != 2 || ec != std::errc{} || end != word.data() + word.size())
        throw TextError("bad hex byte " + Quoted(word) + " (two hex digits expected)", word);
    return static_cast<std::uint8_t>(value);
}

std::string HexByte(std::uint8_t value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

void AppendWord(std::string& text, std::string_view word) {
    text += ' ';
    text += word;
}

std::uint8_t ReadNote(std::string_view word) {
    if (word == kNoNote) return hsc::kNoNote;
    if (word == kKeyOff) return hsc::kKeyOffNote;
    // An error from here points at the digits after the prefix, not the whole word.
    if (!word.empty() && word.front() == kRawPrefix) return ReadHexByte(word.substr(1));
    if (word.size() == 3 && word[2] >= '0' && word[2] < '0' + hsc::kOctaves) {
        for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
            // "C#4" matches index 1, giving kFirstNote + 4 * kNotesPerOctave + 1.
            if (word.substr(0, 2) == kNoteNames[i])
                return static_cast<std::uint8_t>(hsc::kFirstNote + (word[2] - '0') * hsc::kNotesPerOctave + i);
        }
    }
    throw TextError("unknown note " + Quoted(word) + " (C-0..B-7, ===, ... or $hex)", word);
}

std::string NoteWord(std::uint8_t noteByte) {
    if (noteByte == hsc::kNoNote) return std::string(kNoNote);
    if (noteByte == hsc::kKeyOffNote) return std::string(kKeyOff);
    if (noteByte > hsc::kLastNote) return kRawPrefix + HexByte(noteByte);
    const int n = noteByte - hsc::kFirstNote;
    return std::string(kNoteNames[n % hsc::kNotesPerOctave]) + static_cast<char>('0' + n / hsc::kNotesPerOctave);
}

std::uint8_t ReadEffect(std::string_view word) {
    if (word == kNoEffect) return 0;
    return ReadHexByte(word);
}

std::string EffectWord(std::uint8_t effect) {
    // An effect read as "00" is therefore written back as "..".
    return effect == 0 ? std::string(kNoEffect) : HexByte(effect);
}

}  // namespace score
