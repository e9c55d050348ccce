// bin_to_cpp IN OUT.cpp HEADER NAMESPACE NAME
// Writes the bytes of IN as `const std::array<std::uint8_t, N> NAME` in
// NAMESPACE, defined in OUT.cpp, which includes HEADER (where it is declared).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bin_to_cpp IN OUT.cpp HEADER NAMESPACE NAME\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bin_to_cpp: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "bin_to_cpp: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s; do not edit.\n#include \"%s\"\n\nnamespace %s {\n\n",
                 argv[1], argv[3], argv[4]);
    std::fprintf(out, "const std::array<std::uint8_t, %zu> %s = {", bytes.size(), argv[5]);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%s0x%02X,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    }
    std::fprintf(out, "\n};\n\n}  // namespace %s\n", argv[4]);
    return std::fclose(out) == 0 ? 0 : 1;
}
