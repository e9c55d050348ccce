// What the kit carries besides its program: the code image of INTRO.EXE
// and the web page's files (the page, the DOS emulator and its licence).
// Installed they are in ../share/introkit/ beside the program's folder; in
// the dos build they are the build's own, ../dos/ and ../web/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace introkit {

struct KitFiles {
    std::filesystem::path codeImage;
    std::filesystem::path webPage;  // a folder
};

struct KitFilesResult {
    KitFiles files;
    std::string error;  // empty: both found
};

// `program`: the kit's own executable.
KitFilesResult FindKitFiles(const std::filesystem::path& program);

}  // namespace introkit
