// bin_to_cpp IN OUT.cpp HEADER NAMESPACE NAME
// Writes the bytes of IN as `const std::span<const std::uint8_t> NAME` in
// NAMESPACE over an array of its own, defined in OUT.cpp, which includes
// HEADER (where it is declared).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void WriteBytes(std::FILE* out, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%s0x%02X,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    }
    std::fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bin_to_cpp IN OUT.cpp HEADER NAMESPACE NAME\n");
        return 2;
    }
    const char* input = argv[1];
    const char* header = argv[3];
    const char* space = argv[4];
    const char* name = argv[5];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bin_to_cpp: cannot read %s\n", input);
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "bin_to_cpp: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s; do not edit.\n#include \"%s\"\n\nnamespace %s {\nnamespace {\n\n", input,
                 header, space);
    std::fprintf(out, "const std::uint8_t kBytes[%zu] = {", bytes.size() == 0 ? std::size_t{1} : bytes.size());
    WriteBytes(out, bytes);
    std::fprintf(out, "};\n\n}  // namespace\n\nconstinit const std::span<const std::uint8_t> %s(kBytes, %zu);\n\n", name,
                 bytes.size());
    std::fprintf(out, "}  // namespace %s\n", space);
    return std::fclose(out) == 0 ? 0 : 1;
}
