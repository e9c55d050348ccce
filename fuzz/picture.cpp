// Fuzz harness: the input is the title picture's text form. The build
// gives either the whole text-page image, every attribute byte 0, or at
// least one finding with a message, at a cell of the 80 x 25 page or one
// past its last row or column (a missing line, a short line).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/picture/picture.h"
#include "tools/picture/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap copy of exactly the input's size, so that the bytes past its
    // end are a red zone.
    const std::vector<char> text(data, data + size);
    const picture::BuildResult result = picture::Build(std::string_view(text.data(), text.size()));
    if (result.errors.empty()) {
        if (result.block.size() != picture::kBlockSize) std::abort();
        for (std::size_t i = 1; i < result.block.size(); i += 2) {
            if (result.block[i] != 0) std::abort();
        }
        return 0;
    }
    if (!result.block.empty()) std::abort();
    for (const picture::Diagnostic& d : result.errors) {
        using picture::Screen;
        if (d.row < 1 || d.row > Screen::kRows + 1 || d.column < 1 || d.column > Screen::kColumns + 1) {
            std::abort();
        }
        if (d.message.empty()) std::abort();
        if (picture::Format("picture.txt", d).empty()) std::abort();
    }
    return 0;
}
