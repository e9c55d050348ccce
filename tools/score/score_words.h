// The words of the score text that Build reads and Dump writes: numbers,
// hex bytes, note names, effects. Readers throw TextError on bad input.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace score {

// A fault in one line of the score; Build adds the line number, and the
// column of `at`, the words at fault (a view into the line; empty: the line
// as a whole).
struct TextError : std::runtime_error {
    explicit TextError(const std::string& message, std::string_view at = {}) : std::runtime_error(message), at(at) {}
    std::string_view at;
};

std::vector<std::string_view> SplitWords(std::string_view text);
std::string_view Trim(std::string_view text);

// Decimal number in [low, high]; `what` names it in the error.
int ReadNumber(std::string_view word, int low, int high, std::string_view what);
std::uint8_t ReadHexByte(std::string_view word);
std::string HexByte(std::uint8_t value);

// Appends a space and `word` to `text`.
void AppendWord(std::string& text, std::string_view word);

// Note cell words: "C-4", "C#4" (C-0..B-7), "===" key off, "..." none, or a
// raw note byte "$61".
std::uint8_t ReadNote(std::string_view word);
std::string NoteWord(std::uint8_t noteByte);  // for bytes below 80h

// Effect words: ".." for 00, else two hex digits.
std::uint8_t ReadEffect(std::string_view word);
std::string EffectWord(std::uint8_t effect);

}  // namespace score
