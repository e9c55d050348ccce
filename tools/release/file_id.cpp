/*
 * Builds the bytes of a FILE_ID.DIZ by two routes: wrapping a release's credit line, or converting
 * a text given as UTF-8. Both collect their faults as row and column diagnostics instead of
 * stopping at the first, judge characters by the same table of controls, and end lines through
 * AppendLine. Bytes come back only when no fault was found, so a caller looks at `errors` before
 * using them.
 */
#include "tools/release/file_id.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/cp437.h"
#include "tools/picture/cp437_line.h"
#include "tools/picture/utf8.h"

namespace release {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::array<std::uint8_t, 2> kLineEnd = {0x0D, 0x0A};

// The code page 437 bytes that DOS text does not show but acts on: the
// console's (BIOS and DOS), the end of a file for TYPE, and the escape that
// starts ANSI.SYS's sequences.
struct TextControl {
    std::uint8_t code;
    const char* name;
};
constexpr std::array<TextControl, 7> kTextControls = {{
    {0x07, "a bell"},
    {0x08, "a backspace"},
    {0x09, "a tab"},
    {0x0A, "a line feed"},
    {0x0D, "a carriage return"},
    {0x1A, "the end of the file"},
    {0x1B, "an escape"},
}};

// The pointer leads into the constant table, so it stays valid for the whole run.
const TextControl* ControlOf(std::uint8_t code) {
    const auto found = std::find_if(kTextControls.begin(), kTextControls.end(),
                                    [code](const TextControl& c) { return c.code == code; });
    return found == kTextControls.end() ? nullptr : &*found;
}

// What DOS text does with `code`, or empty for a character it shows.
std::string ActsAs(std::uint8_t code) {
    const TextControl* control = ControlOf(code);
    return control == nullptr ? std::string() : std::string("DOS text takes as ") + control->name;
}

// The last line gets its CR LF too, and an empty line becomes just those two bytes.
void AppendLine(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> line) {
    out.insert(out.end(), line.begin(), line.end());
    out.insert(out.end(), kLineEnd.begin(), kLineEnd.end());
}

}  // namespace

FileIdResult FileIdFromCredit(std::span<const std::uint8_t> credit) {
    FileIdResult result;
    for (std::size_t i = 0; i < credit.size(); ++i) {
        if (const std::string acts = ActsAs(credit[i]); !acts.empty()) {
            const char32_t c = formats::cp437::kUnicode[credit[i]];
            result.errors.push_back({1, static_cast<int>(i) + 1, picture::ActsAsMessage(c, credit[i], acts)});
        }
    }
    while (!credit.empty() && credit.back() == kBlank) credit = credit.first(credit.size() - 1);
    // With the trailing blanks trimmed first, this one test catches both an empty credit and one
    // made of blanks.
    if (credit.empty()) result.errors.push_back({1, 1, "the credit line is blank"});
    if (!result.errors.empty()) return result;
    std::vector<std::uint8_t>& out = result.bytes;
    std::size_t start = 0;
    for (std::size_t lines = 0; start < credit.size() && lines < kFileIdLines; ++lines) {
        std::size_t end = credit.size();  // the trailing blanks are gone
        std::size_t next = end;
        // A rest of at most 45 characters goes out whole. In a longer one the character at start +
        // 45 exists, and if it is a blank the line before it is a full 45. With `start` 0, blanks
        // at 40 and 41 and a word running past 45, `blank` stops at 41 and `words` at 40: the line
        // is characters 0-39, and the next starts at 42.
        if (end - start > kFileIdColumns) {
            // The last blank that leaves at most a line before it, and the
            // line's words before the blanks there; no word: the word is cut.
            std::size_t blank = start + kFileIdColumns;
            while (blank > start && credit[blank] != kBlank) --blank;
            std::size_t words = blank;
            while (words > start && credit[words - 1] == kBlank) --words;
            // `words` equal to `start` means that no word ends in time. Cutting at 45 columns then
            // still moves `start` forward; an end at `words` would give an empty line.
            end = words > start ? words : start + kFileIdColumns;
            next = words > start ? blank : end;
        }
        AppendLine(out, credit.subspan(start, end - start));
        // Continuation lines start at a word; blanks that open the credit itself stay on the first
        // line.
        for (start = next; start < credit.size() && credit[start] == kBlank;) ++start;
    }
    return result;
}

FileIdResult ParseFileId(std::string_view utf8) {
    // Just one final line end is taken off, so a further empty line before it still counts as a
    // line.
    if (utf8.ends_with('\n')) utf8.remove_suffix(1);
    if (utf8.ends_with('\r')) utf8.remove_suffix(1);
    FileIdResult result;
    if (utf8.empty()) {
        result.errors.push_back({1, 1, "FILE_ID.DIZ is empty"});
        return result;
    }
    int row = 0;
    // `<=` lets an empty last line through: for "a\n" the second pass has `start` 2, equal to the
    // size. After the last line `start` is size + 1, which ends the loop.
    for (std::size_t start = 0; start <= utf8.size(); ++row) {
        const std::size_t lineEnd = std::min(utf8.find('\n', start), utf8.size());
        std::string_view text = utf8.substr(start, lineEnd - start);
        start = lineEnd + 1;
        if (text.ends_with('\r')) text.remove_suffix(1);
        const std::u32string line = picture::DecodeUtf8(text);
        const int lineNumber = row + 1;
        const std::vector<std::uint8_t> bytes = picture::LineToCp437(line, lineNumber, ActsAs, result.errors);
        // The decoded line is measured, so a character of several UTF-8 bytes counts once.
        if (line.size() > kFileIdColumns) {
            result.errors.push_back({lineNumber, static_cast<int>(kFileIdColumns) + 1,
                                     "the line is " + std::to_string(line.size()) + " characters; FILE_ID.DIZ's hold " +
                                         std::to_string(kFileIdColumns)});
        }
        AppendLine(result.bytes, bytes);
    }
    if (row > static_cast<int>(kFileIdLines)) {
        result.errors.push_back({static_cast<int>(kFileIdLines) + 1, 1,
                                 "FILE_ID.DIZ is " + std::to_string(row) + " lines; it holds " +
                                     std::to_string(kFileIdLines)});
    }
    if (!result.errors.empty()) result.bytes.clear();
    // Length faults are added after their line's character faults, and the line count's fault last
    // of all. Sorting puts (11, 1) ahead of (11, 5); faults at the same place keep the order they
    // were found in.
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const picture::Diagnostic& a, const picture::Diagnostic& b) {
                         return a.row != b.row ? a.row < b.row : a.column < b.column;
                     });
    return result;
}

}  // namespace release
