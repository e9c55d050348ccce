/*
 * Decodes the credit line, converts the part before any line break to code page 437 and gathers
 * the faults of each check before returning. Only an empty line ends the work early.
 */
#include "tools/release/credit.h"

#include <algorithm>
#include <string>

#include "formats/release_layout.h"
#include "platform/console.h"
#include "tools/picture/cp437_line.h"
#include "tools/picture/utf8.h"

namespace release {

CreditResult ParseCredit(std::string_view text) {
    // The order matters for a CR LF end. Only one line end is taken off, so "abc\n\n" keeps a
    // break, reported at column 4.
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    CreditResult result;
    const std::u32string line = picture::DecodeUtf8(text);
    if (line.empty()) {
        result.errors.push_back({1, 1, "the credit line is empty"});
        return result;
    }
    const std::size_t lineBreak = std::min(line.find_first_of(U"\r\n"), line.size());
    // The break and what follows are held back, so a break is reported as such and not as a bad
    // character too.
    result.bytes = picture::LineToCp437(
        std::u32string_view(line).substr(0, lineBreak), 1,
        [](std::uint8_t code) {
            return platform::IsControl(static_cast<char>(code)) ? "the console takes as a control" : "";
        },
        result.errors);
    if (lineBreak < line.size()) {
        result.errors.push_back({1, static_cast<int>(lineBreak) + 1, "the credit line is one line; it ends here"});
    }
    // Counts decoded characters, not UTF-8 bytes.
    if (line.size() > formats::release::kMaxCreditLength) {
        const int first = static_cast<int>(formats::release::kMaxCreditLength) + 1;
        result.errors.push_back({1, first, "the credit line is " + std::to_string(line.size()) +
                                               " characters; row 1 holds " +
                                               std::to_string(formats::release::kMaxCreditLength) +
                                               " from column 2"});
    }
    if (!result.errors.empty()) result.bytes.clear();
    // The checks above add their faults by kind, so they are put in column order here; faults in
    // the same column keep the order in which they were found.
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const picture::Diagnostic& a, const picture::Diagnostic& b) { return a.column < b.column; });
    return result;
}

}  // namespace release
