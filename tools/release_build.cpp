// release_build data PICTURE.bin CREDIT.txt OUT.bin
//   The built-in release's data in the program's segment: the title
//   picture's 4000 bytes and the credit line, both checked as the kit
//   checks a release's.
// release_build exe CODE.bin DATA.bin MODULE.hsc OUT.EXE
//   A DOS program's EXE from its code image and that data, with the module
//   as its far block: the kit's own EXE writer.
// On any fault it says which file and why and fails, so the build stops there.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/release_layout.h"
#include "tools/release/code_image.h"
#include "tools/release/credit.h"
#include "tools/release/exe_file.h"
#include "tools/release/picture_check.h"
#include "tools/release/release_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Read(const char* path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "release_build: cannot read %s\n", path);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool Write(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    std::fprintf(stderr, "release_build: cannot write %s\n", path);
    return false;
}

int Data(const char* picturePath, const char* creditPath, const char* outPath) {
    Bytes picture, creditText;
    if (!Read(picturePath, picture) || !Read(creditPath, creditText)) return 1;
    if (picture.size() != formats::release::kPictureBytes) {
        std::fprintf(stderr, "release_build: %s: %zu bytes, not a title picture's %zu\n", picturePath, picture.size(),
                     formats::release::kPictureBytes);
        return 1;
    }
    const std::vector<picture::Diagnostic> unseen = release::CheckPictureCells(picture);
    for (const auto& error : unseen) std::fprintf(stderr, "%s\n", picture::Format(picturePath, error).c_str());
    if (!unseen.empty()) return 1;
    const release::CreditResult credit =
        release::ParseCredit(std::string_view(reinterpret_cast<const char*>(creditText.data()), creditText.size()));
    for (const auto& error : credit.errors) std::fprintf(stderr, "%s\n", picture::Format(creditPath, error).c_str());
    if (!credit.errors.empty()) return 1;
    return Write(outPath, release::InSegmentData(picture, credit.bytes)) ? 0 : 1;
}

int Exe(const char* codePath, const char* dataPath, const char* modulePath, const char* outPath) {
    Bytes codeFile, data, module;
    if (!Read(codePath, codeFile) || !Read(dataPath, data) || !Read(modulePath, module)) return 1;
    const release::CodeImageResult code = release::ReadCodeImage(codeFile);
    if (!code.error.empty()) {
        std::fprintf(stderr, "release_build: %s: %s\n", codePath, code.error.c_str());
        return 1;
    }
    const release::ExeResult exe = release::WriteExe(code.code, data, module);
    if (!exe.error.empty()) {
        std::fprintf(stderr, "release_build: %s: %s\n", outPath, exe.error.c_str());
        return 1;
    }
    return Write(outPath, exe.exe.bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "data" && argc == 5) return Data(argv[2], argv[3], argv[4]);
    if (command == "exe" && argc == 6) return Exe(argv[2], argv[3], argv[4], argv[5]);
    std::fprintf(stderr,
                 "usage: release_build data PICTURE.bin CREDIT.txt OUT.bin\n"
                 "       release_build exe CODE.bin DATA.bin MODULE.hsc OUT.EXE\n");
    return 2;
}
