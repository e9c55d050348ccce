#include "tools/release/credit.h"

#include <algorithm>
#include <string>

#include "formats/cp437.h"
#include "formats/release_layout.h"
#include "platform/console.h"
#include "tools/picture/utf8.h"

namespace release {

CreditResult ParseCredit(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    CreditResult result;
    const std::u32string line = picture::DecodeUtf8(text);
    if (line.empty()) {
        result.errors.push_back({1, 1, "the credit line is empty"});
        return result;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        const char32_t c = line[i];
        if (c == U'\n' || c == U'\r') {
            result.errors.push_back({1, column, "the credit line is one line; it ends here"});
            break;
        }
        const auto code = formats::cp437::FromUnicode(c);
        if (!code) {
            result.errors.push_back({1, column, "character " + picture::DescribeCharacter(c) + " is not in code page 437"});
        } else if (platform::IsControl(static_cast<char>(*code))) {
            result.errors.push_back({1, column, "character " + picture::DescribeCharacter(c) +
                                                    " is code page 437's " + picture::HexByte(*code) +
                                                    ", which the console takes as a control, not a character"});
        } else {
            result.bytes.push_back(*code);
        }
    }
    if (line.size() > formats::release::kMaxCreditLength) {
        const int first = static_cast<int>(formats::release::kMaxCreditLength) + 1;
        result.errors.push_back({1, first, "the credit line is " + std::to_string(line.size()) +
                                               " characters; row 1 holds " +
                                               std::to_string(formats::release::kMaxCreditLength) +
                                               " from column 2"});
    }
    if (!result.errors.empty()) result.bytes.clear();
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const picture::Diagnostic& a, const picture::Diagnostic& b) { return a.column < b.column; });
    return result;
}

}  // namespace release
