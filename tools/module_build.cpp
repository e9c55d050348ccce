// module_build SCORE OUT.hsc OUT.txt
// Builds the music's text score into the module and checks it as hsctool
// checks every module it plays; writes the module and its description
// (hsctool info's text). On any fault it says which file and why and
// fails, so the build stops there.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "tools/module_file/describe.h"
#include "tools/module_file/load.h"

namespace {

bool WriteFile(const char* path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    std::fprintf(stderr, "module_build: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: module_build SCORE OUT.hsc OUT.txt\n");
        return 2;
    }
    const module_file::LoadResult built = module_file::BuildModule(argv[1]);
    if (!built.error.empty()) {
        std::fprintf(stderr, "module_build: %s\n", built.error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t>& bytes = built.module.bytes;
    const std::string_view module(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFile(argv[2], module)) return 1;
    if (!WriteFile(argv[3], module_file::DescribeModule(built.module))) return 1;
    return 0;
}
