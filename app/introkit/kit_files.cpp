/*
 * Finds the code image and the web page's folder from the place of the running program, trying an
 * installed layout first and then a build tree. Both have to be in the same place, so that the two
 * halves of different builds are not mixed; if neither place has them, the error names each path
 * tried.
 */
#include "app/introkit/kit_files.h"

#include <system_error>

namespace introkit {
namespace {

namespace fs = std::filesystem;

// Its name as the DOS build writes it (qvn_code_image_name, CMakeLists.txt).
constexpr const char* kCodeImage = QVN_CODE_IMAGE_NAME;
// The page itself: the build assembles the web folder whole or not at all.
constexpr const char* kPage = "index.html";

// The error_code form does not throw: a path that is missing or cannot be examined counts as no
// file.
bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

KitFilesResult FindKitFiles(const fs::path& program) {
    const fs::path folder = program.parent_path();
    const KitFiles places[] = {
        {folder / ".." / "share" / "introkit" / kCodeImage, folder / ".." / "share" / "introkit" / "web"},
        {folder / ".." / "dos" / kCodeImage, folder / ".." / "web"},
    };
    std::string looked;
    for (const KitFiles& place : places) {
        // Folds the ".." steps in the text alone, so /opt/bin/../share becomes /opt/share, in the
        // messages too.
        const KitFiles files{place.codeImage.lexically_normal(), place.webPage.lexically_normal()};
        if (IsFile(files.codeImage) && IsFile(files.webPage / kPage)) return {files, {}};
        looked += "\n  " + files.codeImage.string() + " and " + files.webPage.string() + "/";
    }
    return {{},
            "the code image of INTRO.EXE and the web page's files are not beside the kit; looked for" + looked +
                "\nBuild them with the dos preset (cmake --preset dos && cmake --build --preset dos), whose "
                "build-dos/app/introkit finds them, or install the kit (cmake --install build-dos --prefix DIR)"};
}

}  // namespace introkit
