// Fuzz harness: the input is the title picture's text form, read both as
// the built-in asset and as a release's picture (whose image the kit then
// checks for what the bars show). Each gives either the whole text-page
// image, every attribute byte 0, or at least one finding with a message,
// at a cell of the 80 x 25 page or one past its last row or column (a
// missing line, a short line).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/picture/picture.h"
#include "tools/picture/screen.h"
#include "tools/release/picture_check.h"

namespace {

void CheckFindings(const std::vector<picture::Diagnostic>& errors) {
    for (const picture::Diagnostic& d : errors) {
        using picture::Screen;
        if (d.row < 1 || d.row > Screen::kRows + 1 || d.column < 1 || d.column > Screen::kColumns + 1) {
            std::abort();
        }
        if (d.message.empty()) std::abort();
        if (picture::Format("picture.txt", d).empty()) std::abort();
    }
}

void CheckBuild(std::string_view text, picture::Form form) {
    const picture::BuildResult result = picture::Build(text, form);
    if (!result.errors.empty()) {
        if (!result.block.empty()) std::abort();
        CheckFindings(result.errors);
        return;
    }
    if (result.block.size() != picture::kBlockSize) std::abort();
    for (std::size_t i = 1; i < result.block.size(); i += 2) {
        if (result.block[i] != 0) std::abort();
    }
    if (form == picture::Form::Release) CheckFindings(release::CheckPictureCells(result.block));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap copy of exactly the input's size, so that the bytes past its
    // end are a red zone.
    const std::vector<char> text(data, data + size);
    const std::string_view view(text.data(), text.size());
    CheckBuild(view, picture::Form::Asset);
    CheckBuild(view, picture::Form::Release);
    return 0;
}
