#include "app/introkit/inputs.h"

#include <string_view>

#include "tools/kit/built_in.h"
#include "tools/kit/kit.h"
#include "tools/module_file/file_bytes.h"
#include "tools/module_file/load.h"
#include "tools/release/credit.h"

namespace introkit {
namespace {

// Far above any picture or credit line, however it is written.
constexpr std::size_t kLargestText = 1024 * 1024;
// Findings shown per input; the rest are counted.
constexpr std::size_t kMaxShown = 20;

void Report(std::vector<std::string>& errors, const std::string& file,
            const std::vector<picture::Diagnostic>& found) {
    for (std::size_t i = 0; i < found.size() && i < kMaxShown; ++i) errors.push_back(picture::Format(file, found[i]));
    if (found.size() > kMaxShown) errors.push_back(file + ": " + std::to_string(found.size() - kMaxShown) + " more");
}

// A text file whole; false with the reason in `errors`.
bool ReadText(const std::string& path, std::string& text, std::vector<std::string>& errors) {
    const module_file::FileBytes file = module_file::ReadFileBytes(path, kLargestText);
    if (!file.error.empty()) {
        errors.push_back("cannot read " + path + ": " + file.error);
        return false;
    }
    if (file.larger) {
        errors.push_back(path + ": more than " + std::to_string(kLargestText) + " bytes, larger than any text of it");
        return false;
    }
    text.assign(file.bytes.begin(), file.bytes.end());
    return true;
}

void ReadPicture(const std::string& path, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    if (path.empty()) {
        inputs.picture = kit::BuiltInRelease().picture;
        return;
    }
    std::string text;
    if (!ReadText(path, text, errors)) return;
    kit::PictureResult built = kit::BuildPicture(text);
    Report(errors, path, built.findings);
    if (built.findings.empty()) inputs.picture = std::move(built.block);
}

void ReadCredit(const MakeOptions& options, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    std::string text;
    std::string where;
    if (options.credit) {
        text = *options.credit;
        where = "--credit";
    } else if (!options.creditFile.empty()) {
        if (!ReadText(options.creditFile, text, errors)) return;
        where = options.creditFile;
    } else {
        inputs.credit = kit::BuiltInRelease().credit;
        return;
    }
    const release::CreditResult credit = release::ParseCredit(text);
    if (options.credit) {
        // Not a file: the column within the text given.
        for (const auto& d : credit.errors) {
            errors.push_back(where + ", column " + std::to_string(d.column) + ": " + d.message);
        }
    } else {
        Report(errors, where, credit.errors);
    }
    if (credit.errors.empty()) inputs.credit = credit.bytes;
}

// The file read as its name says (kit::BuildMusic), by the path readers.
void ReadMusic(const std::string& path, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    if (path.empty()) {
        inputs.module = kit::BuiltInRelease().module;
        return;
    }
    module_file::LoadResult loaded =
        kit::IsModuleName(path) ? module_file::LoadModule(path) : module_file::BuildModule(path);
    if (!loaded.error.empty()) {
        errors.push_back(loaded.error);
        return;
    }
    inputs.module = std::move(loaded.module.bytes);
}

}  // namespace

InputsResult ReadInputs(const MakeOptions& options) {
    InputsResult result;
    ReadPicture(options.picture, result.inputs, result.errors);
    ReadCredit(options, result.inputs, result.errors);
    ReadMusic(options.music, result.inputs, result.errors);
    return result;
}

}  // namespace introkit
