// man_page NAME SECTION HELP_FILE VERSION_FILE OUT
// Writes the manual page of the program NAME from what its --help and
// --version printed (tools/man_page/help_to_man.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/man_page/help_to_man.h"

namespace {

bool ReadText(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: man_page NAME SECTION HELP_FILE VERSION_FILE OUT\n");
        return 2;
    }
    man_page::Page page;
    page.name = argv[1];
    page.section = std::atoi(argv[2]);
    if (!ReadText(argv[3], page.help) || !ReadText(argv[4], page.version)) {
        std::fprintf(stderr, "man_page: cannot read %s or %s\n", argv[3], argv[4]);
        return 1;
    }
    std::ofstream out(argv[5], std::ios::binary);
    out << man_page::HelpToMan(page);
    out.close();
    if (!out) {
        std::fprintf(stderr, "man_page: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
