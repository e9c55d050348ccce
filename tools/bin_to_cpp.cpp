// bin_to_cpp [--packed] IN OUT.cpp HEADER NAMESPACE NAME
// Writes the bytes of IN as `const std::array<std::uint8_t, N> NAME` in
// NAMESPACE, defined in OUT.cpp, which includes HEADER (where it is declared).
//
// --packed is for a target that unpacks its data at start-up (INTRO.EXE).
// OUT.cpp then defines, in NAMESPACE::packed:
//   - NAMEStorage: zeroed, writable storage under the linker symbol of
//     NAMESPACE::NAME, which the rest of the program reads as the const
//     array of HEADER (so OUT.cpp does not include HEADER);
//   - NAMEBytes: IN packed (platform/packed/unpack.h), checked to unpack back;
//   - NAME: the platform::PackedBlock that joins the two, in the section
//     .packed_blocks that the start-up code walks.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pack/pack.h"

namespace {

struct Names {
    std::string input;
    std::string header;
    std::string space;
    std::string name;
};

void WriteBytes(std::FILE* out, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%s0x%02X,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    }
    std::fprintf(out, "\n");
}

// The Itanium C++ ABI symbol of a variable in a namespace such as "a::b".
std::string MangledName(std::string_view space, std::string_view name) {
    std::string mangled = "_ZN";
    const auto add = [&mangled](std::string_view part) {
        mangled += std::to_string(part.size());
        mangled += part;
    };
    for (std::size_t start = 0;;) {
        const std::size_t end = space.find("::", start);
        add(space.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    add(name);
    return mangled + "E";
}

void WriteArray(std::FILE* out, const Names& names, std::span<const std::uint8_t> bytes) {
    const char* space = names.space.c_str();
    std::fprintf(out, "// Generated from %s; do not edit.\n#include \"%s\"\n\nnamespace %s {\n\n", names.input.c_str(),
                 names.header.c_str(), space);
    std::fprintf(out, "const std::array<std::uint8_t, %zu> %s = {", bytes.size(), names.name.c_str());
    WriteBytes(out, bytes);
    std::fprintf(out, "};\n\n}  // namespace %s\n", space);
}

void WritePacked(std::FILE* out, const Names& names, std::span<const std::uint8_t> bytes,
                 std::span<const std::uint8_t> packed) {
    const char* space = names.space.c_str();
    const char* name = names.name.c_str();
    std::fprintf(out, "// Generated from %s by bin_to_cpp --packed; do not edit.\n", names.input.c_str());
    std::fprintf(out,
                 "// %s::%s (declared in %s) for a build that unpacks its data at start-up:\n"
                 "// %zu bytes of zeroed storage under the array's symbol, filled from %zu packed bytes.\n",
                 space, name, names.header.c_str(), bytes.size(), packed.size());
    std::fprintf(out, "#include <array>\n#include <cstdint>\n\n#include \"platform/packed/unpack.h\"\n\n");
    std::fprintf(out, "namespace %s::packed {\n\n", space);
    std::fprintf(out, "std::array<std::uint8_t, %zu> %sStorage asm(\"%s\");\n\n", bytes.size(), name,
                 MangledName(names.space, names.name).c_str());
    std::fprintf(out, "[[gnu::aligned(1)]] const std::uint8_t %sBytes[%zu] = {", name, packed.size());
    WriteBytes(out, packed);
    std::fprintf(out, "};\n\n");
    std::fprintf(out,
                 "extern const platform::PackedBlock %s;\n"
                 "[[gnu::used, gnu::section(\".packed_blocks\")]] constinit const platform::PackedBlock %s{\n"
                 "    %sBytes, %sStorage.data()};\n\n",
                 name, name, name, name);
    std::fprintf(out, "}  // namespace %s::packed\n", space);
}

}  // namespace

int main(int argc, char** argv) {
    const bool packed = argc > 1 && std::string_view(argv[1]) == "--packed";
    const int first = packed ? 2 : 1;
    if (argc - first != 5) {
        std::fprintf(stderr, "usage: bin_to_cpp [--packed] IN OUT.cpp HEADER NAMESPACE NAME\n");
        return 2;
    }
    const char* const* args = argv + first;
    const Names names{args[0], args[2], args[3], args[4]};
    std::ifstream in(names.input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bin_to_cpp: cannot read %s\n", names.input.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::uint8_t> packedBytes;
    if (packed) {
        packedBytes = pack::Pack(bytes);
        if (!pack::UnpacksTo(packedBytes, bytes)) {
            std::fprintf(stderr, "bin_to_cpp: %s does not unpack back\n", names.input.c_str());
            return 1;
        }
    }
    std::FILE* out = std::fopen(args[1], "w");
    if (!out) {
        std::fprintf(stderr, "bin_to_cpp: cannot write %s\n", args[1]);
        return 1;
    }
    if (packed) {
        WritePacked(out, names, bytes, packedBytes);
    } else {
        WriteArray(out, names, bytes);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
