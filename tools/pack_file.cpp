// pack_file IN OUT
// Writes IN in the packed form of platform/packed/unpack.h to OUT, after checking
// that it unpacks back, and reports both sizes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/pack/pack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_file IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pack_file: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<std::uint8_t> packed = pack::Pack(bytes);
    if (!pack::UnpacksTo(packed, bytes)) {
        std::fprintf(stderr, "pack_file: %s does not unpack back\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "pack_file: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes, packed %zu\n", argv[1], bytes.size(), packed.size());
    return 0;
}
