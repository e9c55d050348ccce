#include "tools/picture/picture.h"

#include <algorithm>

#include "tools/picture/layout.h"
#include "tools/picture/screen.h"

namespace picture {

namespace {

std::vector<std::uint8_t> ToBlock(const Screen& screen) {
    std::vector<std::uint8_t> block;
    block.reserve(kBlockSize);
    for (const std::uint8_t c : screen.cells) {
        block.push_back(c);
        block.push_back(0);
    }
    return block;
}

bool TextOrder(const Diagnostic& a, const Diagnostic& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

}  // namespace

BuildResult Build(std::string_view text, Form form) {
    ParseResult parsed = Parse(text, form);
    // The layout is only judged on a picture of the right shape; misplaced
    // lines would bury the real fault under follow-on errors.
    std::vector<Diagnostic> errors = std::move(parsed.errors);
    if (errors.empty() && form == Form::Asset) errors = CheckLayout(parsed.screen);
    if (!errors.empty()) {
        std::stable_sort(errors.begin(), errors.end(), TextOrder);
        return {{}, std::move(errors)};
    }
    return {ToBlock(parsed.screen), {}};
}

}  // namespace picture
