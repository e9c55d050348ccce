/*
 * Cuts the text into lines, decodes each one and maps its characters to code page 437 bytes in a
 * Screen. Faults are collected instead of ending the work, so one run reports them together, and a
 * caller has to look at the errors before using the screen. The form decides whether a short line
 * is a fault and which characters are accepted.
 */
#include "tools/picture/parse.h"

#include <algorithm>
#include <string>

#include "tools/picture/repertoire.h"
#include "tools/picture/utf8.h"

namespace picture {

namespace {

// The views point into the caller's text, which must outlive them. A final line end adds no line:
// "a\nb\n" gives two.
std::vector<std::string_view> SplitLines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        // Needed before the step below: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

ParseResult Parse(std::string_view text, Form form) {
    ParseResult result;
    const auto lines = SplitLines(text);
    const int lineCount = static_cast<int>(lines.size());
    if (lineCount != Screen::kRows) {
        // Points at the first missing or first surplus line: 20 lines give row 21, 30 lines give
        // row 26.
        result.errors.push_back({std::min(lineCount, Screen::kRows) + 1, 1,
                                 "the picture has " + std::to_string(lineCount) + " lines, expected " +
                                     std::to_string(Screen::kRows)});
    }
    for (int row = 1; row <= std::min(lineCount, Screen::kRows); ++row) {
        const std::u32string line = DecodeUtf8(lines[static_cast<std::size_t>(row - 1)]);
        const int length = static_cast<int>(line.size());
        if (length > Screen::kColumns) {
            result.errors.push_back({row, Screen::kColumns + 1,
                                     "line is " + std::to_string(length) + " characters long, more than the " +
                                         std::to_string(Screen::kColumns) + " columns of the screen"});
        } else if (length != Screen::kColumns && form == Form::Asset) {
            result.errors.push_back({row, length + 1,
                                     "line is " + std::to_string(length) + " characters long, expected " +
                                         std::to_string(Screen::kColumns)});
        }
        // Stops at the screen's edge, since At(1, 81) would land on the cell of row 2, column 1.
        for (int column = 1; column <= std::min(length, Screen::kColumns); ++column) {
            const char32_t c = line[static_cast<std::size_t>(column - 1)];
            const auto code = form == Form::Asset ? ToCodePage437(c) : formats::cp437::FromUnicode(c);
            if (code) {
                result.screen.At(row, column) = *code;
            } else {
                result.errors.push_back({row, column, "character " + DescribeCharacter(c) + " is not in " +
                                                          (form == Form::Asset ? "the repertoire" : "code page 437")});
            }
        }
    }
    return result;
}

}  // namespace picture
