// picture_build IN.txt OUT.bin
// Turns the title picture's text form into the 4000-byte text-page image,
// after checking it against the layout. On any fault it writes the findings
// as FILE:ROW:COLUMN: messages and fails, so the build stops there.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/picture/picture.h"

namespace {

constexpr std::size_t kMaxShown = 20;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_build IN.txt OUT.bin\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "picture_build: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const picture::BuildResult result = picture::Build(text);
    if (!result.errors.empty()) {
        for (std::size_t i = 0; i < result.errors.size() && i < kMaxShown; ++i) {
            std::fprintf(stderr, "%s\n", picture::Format(argv[1], result.errors[i]).c_str());
        }
        if (result.errors.size() > kMaxShown) {
            std::fprintf(stderr, "%s: %zu more errors\n", argv[1], result.errors.size() - kMaxShown);
        }
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.block.data()), static_cast<std::streamsize>(result.block.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "picture_build: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
