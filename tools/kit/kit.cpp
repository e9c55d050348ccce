/*
 * Runs the release inputs through their builders and checks, returning bytes beside any faults, so
 * a caller tests for faults first.
 */
#include "tools/kit/kit.h"

#include <algorithm>
#include <cctype>

#include "tools/picture/picture.h"
#include "tools/release/picture_check.h"
#include "tools/release/release_data.h"

namespace kit {

PictureResult BuildPicture(std::string_view text) {
    picture::BuildResult built = picture::Build(text, picture::Form::Release);
    // Cells are checked only once the text has built without errors, so the findings come from one
    // stage, not both.
    if (built.errors.empty()) built.errors = release::CheckPictureCells(built.block);
    if (!built.errors.empty()) built.block.clear();
    return {std::move(built.block), std::move(built.errors)};
}

bool IsModuleName(std::string_view name) {
    constexpr std::string_view kExtension = ".hsc";
    // A bare ".hsc" counts as a score; the length test also keeps name.end() - 4 inside the name.
    if (name.size() <= kExtension.size()) return false;
    // The cast keeps std::tolower defined for bytes above 127.
    return std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(), name.end(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

module_file::ModuleResult BuildMusic(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (IsModuleName(name)) return module_file::LoadModuleBytes(bytes);
    return module_file::BuildModuleBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

release::ExeResult WriteExe(const release::CodeImage& code, const Release& release) {
    release::ExeResult exe =
        release::WriteExe(code, release::InSegmentData(release.picture, release.credit), release.module);
    // An empty error means success, so the prefix goes only onto a real one.
    if (!exe.error.empty()) exe.error = "the release does not fit INTRO.EXE: " + exe.error;
    return exe;
}

}  // namespace kit
