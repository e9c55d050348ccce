/*
 * Gathers what a release is made of into one ReleaseInputs, from the files and texts named in the
 * options or from the built-in release. Each reader fills its own part and adds its faults to one
 * shared list, and a fault in one does not stop the next, so a single run reports on them all. The
 * parts may be used only when that list is empty, because after a fault some are missing or
 * incomplete. The order matters in one place: FILE_ID.DIZ can be made from the credit line, so the
 * credit is read first.
 */
#include "app/introkit/inputs.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "tools/kit/built_in.h"
#include "tools/kit/kit.h"
#include "tools/module_file/file_bytes.h"
#include "tools/module_file/load.h"
#include "tools/picture/utf8.h"
#include "tools/release/credit.h"

namespace introkit {
namespace {

// Far above any picture or credit line, however it is written.
constexpr std::size_t kLargestText = 1024 * 1024;
// The release's name: short enough for a heading and a browser tab's title.
constexpr std::size_t kLongestName = 40;
// Findings shown per input; the rest are counted.
constexpr std::size_t kMaxShown = 20;

// With 25 findings, 20 lines are written and then one that says "5 more".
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
    // A file over the limit is refused rather than cut, since a cut text could pass the checks
    // that follow.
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
    // The block is kept only without findings; otherwise the picture stays empty and the errors
    // tell why.
    if (built.findings.empty()) inputs.picture = std::move(built.block);
}

// --credit is looked at first, and by whether it was given, not by its content: an empty text goes
// to ParseCredit like any other instead of bringing in the built-in line. ParseMake has already
// refused the two options together.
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
    // On errors the credit stays empty, which ReadFileId relies on.
    if (credit.errors.empty()) inputs.credit = credit.bytes;
}

// The release's name: the text given, or the built-in release's.
void ReadName(const MakeOptions& options, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    if (!options.name) {
        inputs.name = kBuiltInName;
        return;
    }
    const std::string& text = *options.name;
    const std::u32string characters = picture::DecodeUtf8(text);
    std::string reencoded;
    // Text that does not come back byte for byte was not proper UTF-8. A lone byte FF, for
    // example, occurs in no UTF-8 text, so no encoding can return it.
    for (const char32_t c : characters) reencoded += picture::EncodeUtf8(c);
    // The control characters below the space, DEL (7F) and the range 80 to 9F; a tab is among
    // them.
    const auto isControl = [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); };
    // The space, the no-break space and the ideographic space.
    const auto isBlank = [](char32_t c) { return c == U' ' || c == 0xA0 || c == 0x3000; };
    std::string why;
    // Only the first reason that applies is reported. The encoding comes first because the other
    // tests work on the decoded characters. An empty name counts as blank, as all_of is true of no
    // characters. The length is in characters, not bytes: 40 letters of two bytes each still pass.
    if (reencoded != text) why = "is not UTF-8 text";
    else if (std::all_of(characters.begin(), characters.end(), isBlank)) why = "is blank";
    else if (characters.size() > kLongestName) {
        why = "is " + std::to_string(characters.size()) + " characters, more than " + std::to_string(kLongestName);
    } else if (const auto c = std::find_if(characters.begin(), characters.end(), isControl); c != characters.end()) {
        // Columns count from 1: a tab after "AB" is at index 2, column 3.
        why = "has a control character at column " + std::to_string(c - characters.begin() + 1);
    }
    if (!why.empty()) {
        errors.push_back("--name: the release's name " + why);
        return;
    }
    inputs.name = text;
}

// The file read as its name says (kit::BuildMusic), by the path readers.
void ReadMusic(const std::string& path, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    if (path.empty()) {
        inputs.module = kit::BuiltInRelease().module;
        return;
    }
    // The name alone decides the reader, not the content. Both give a LoadResult, so the rest is
    // the same for a module and a score.
    module_file::LoadResult loaded =
        kit::IsModuleName(path) ? module_file::LoadModule(path) : module_file::BuildModule(path);
    if (!loaded.error.empty()) {
        errors.push_back(loaded.error);
        return;
    }
    inputs.module = std::move(loaded.module.bytes);
}

// FILE_ID.DIZ: the file given, or the credit line (once it has passed its checks).
void ReadFileId(const MakeOptions& options, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    if (options.fileIdFile.empty()) {
        // An empty credit here means that ReadCredit found faults and has listed them; a second
        // complaint about the same line would add nothing.
        if (inputs.credit.empty()) return;
        release::FileIdResult fileId = release::FileIdFromCredit(inputs.credit);
        for (const auto& d : fileId.errors) {
            errors.push_back("--zip: FILE_ID.DIZ from the credit line, column " + std::to_string(d.column) + ": " +
                             d.message + "; give one with --diz FILE");
        }
        // Taken whether or not there were errors: the error list, not this field, says if the
        // result is good.
        inputs.fileId = std::move(fileId.bytes);
        return;
    }
    std::string text;
    if (!ReadText(options.fileIdFile, text, errors)) return;
    release::FileIdResult fileId = release::ParseFileId(text);
    Report(errors, options.fileIdFile, fileId.errors);
    inputs.fileId = std::move(fileId.bytes);
}

// The group's file goes in under its own name, the last part of its path.
void ReadGroupText(const std::string& path, ReleaseInputs& inputs, std::vector<std::string>& errors) {
    if (path.empty()) return;
    // docs/GROUP.NFO goes in as GROUP.NFO. The name is checked before the file is read, so a name
    // the archive cannot hold costs no reading.
    const std::string name = std::filesystem::path(path).filename().string();
    if (const std::string why = release::CheckEntryName(name); !why.empty()) {
        errors.push_back(path + ": the archive cannot hold it as '" + name + "', which " + why);
        return;
    }
    module_file::FileBytes file = module_file::ReadFileBytes(path, release::kMaxGroupTextBytes);
    if (!file.error.empty()) {
        errors.push_back("cannot read " + path + ": " + file.error);
    } else if (file.larger) {
        errors.push_back(path + ": more than " + std::to_string(release::kMaxGroupTextBytes) +
                         " bytes, larger than any release's text file");
    } else {
        // The entry is set only on this path, so an empty optional means no --nfo or one that
        // failed.
        inputs.groupText = release::ArchiveEntry{name, std::move(file.bytes)};
    }
}

}  // namespace

// Faults come back in the list and not as an exception of its own; the caller has to look there
// before using the inputs.
InputsResult ReadInputs(const MakeOptions& options) {
    InputsResult result;
    ReadPicture(options.picture, result.inputs, result.errors);
    ReadCredit(options, result.inputs, result.errors);
    ReadMusic(options.music, result.inputs, result.errors);
    ReadName(options, result.inputs, result.errors);
    // Without --zip the archive's two parts stay empty.
    if (options.zip) {
        ReadFileId(options, result.inputs, result.errors);
        ReadGroupText(options.groupTextFile, result.inputs, result.errors);
    }
    return result;
}

}  // namespace introkit
