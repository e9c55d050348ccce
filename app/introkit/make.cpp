#include "app/introkit/make.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>
#include <iostream>
#include <string>
#include <system_error>

#include "app/common/output_file.h"
#include "app/intro/intro_command.h"
#include "app/introkit/inputs.h"
#include "app/introkit/kit_files.h"
#include "tools/picture/utf8.h"
#include "tools/module_file/file_bytes.h"
#include "tools/release/archive.h"
#include "tools/release/code_image.h"
#include "tools/release/exe_file.h"
#include "tools/kit/kit.h"

namespace introkit {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExeName = "INTRO.EXE";
constexpr const char* kWebFolder = "web";
constexpr const char* kPageName = "index.html";
// The files of the page that makes a release in the browser
// (web/make_page_files.cmake).
constexpr const char* kMakerPageFiles[] = {QVN_MAKE_PAGE_FILES};
constexpr const char* kVideoName = "intro.mp4";
// Far above any code image.
constexpr std::size_t kLargestCodeImage = 1024 * 1024;

int Fail(int status, const std::string& message) {
    std::cerr << "introkit: " << message << '\n';
    return status;
}

// 54752 -> "54,752".
std::string Grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string Kib(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
    return text;
}

// A folder beside `target` under a name of its own, for a copy to be
// renamed over it.
fs::path FolderBeside(const fs::path& target, const char* what) {
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += '.';
    leaf += what;
    leaf += ".XXXXXX";
    std::string name = (target.parent_path() / leaf).string();
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot make a folder beside " + target.string());
    }
    // As a new folder is made (mkdtemp makes it the owner's alone).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    fs::permissions(name, static_cast<fs::perms>(0777 & ~mask));
    return name;
}

// The page's credit line element, whose text the kit replaces.
constexpr std::string_view kCreditOpen = "<p class=\"credit\">";
constexpr std::string_view kCreditClose = "</p>";

// UTF-8 text as HTML text, fit for an attribute's value too (as the page's
// assembly writes it).
std::string HtmlText(std::string_view text) {
    std::string html;
    for (const char c : text) {
        if (c == '&') html += "&amp;";
        else if (c == '<') html += "&lt;";
        else if (c == '>') html += "&gt;";
        else if (c == '"') html += "&quot;";
        else html += c;
    }
    return html;
}

// The page's index.html for a release: its name wherever the page names the
// built-in release (the title, the heading, the start card, the text), and
// its credit line in place of the built-in one.
std::string PageForRelease(const std::string& page, std::string_view name, std::span<const std::uint8_t> credit) {
    const std::string builtIn = HtmlText(kBuiltInName);
    const std::string named = HtmlText(name);
    std::string renamed;
    std::size_t from = 0;
    for (std::size_t at; (at = page.find(builtIn, from)) != std::string::npos; from = at + builtIn.size()) {
        renamed += page.substr(from, at - from) + named;
    }
    renamed += page.substr(from);
    const auto open = renamed.find(kCreditOpen);
    const auto close = open == std::string::npos ? open : renamed.find(kCreditClose, open);
    if (close == std::string::npos) throw std::runtime_error("the kit's index.html has no credit line element");
    const auto text = open + kCreditOpen.size();
    return renamed.substr(0, text) + HtmlText(picture::Cp437ToUtf8(credit)) + renamed.substr(close);
}

// The kit's own "make your own" page beside the player in its page folder:
// a release's page is the player alone.
bool IsMakerPageFile(const fs::path& relative) {
    for (const char* name : kMakerPageFiles) {
        if (relative == name) return true;
    }
    return false;
}

// DIR/web/: the kit's page with the new INTRO.EXE, the release's name and
// its credit line, put in place whole.
void WriteWebPage(const fs::path& page, const fs::path& target, std::span<const std::uint8_t> exe,
                  const ReleaseInputs& inputs) {
    const fs::path staged = FolderBeside(target, "new");
    try {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(page)) {
            const fs::path relative = fs::relative(entry.path(), page);
            if (relative == kExeName || IsMakerPageFile(relative)) continue;
            if (relative == kPageName) {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                if (!in && !in.eof()) throw std::runtime_error("cannot read " + entry.path().string());
                app_common::WriteWholeFile(staged / relative, PageForRelease(html, inputs.name, inputs.credit));
                continue;
            }
            if (entry.is_directory()) fs::create_directories(staged / relative);
            else if (entry.is_regular_file()) fs::copy_file(entry.path(), staged / relative);
        }
        app_common::WriteWholeFile(staged / kExeName, exe);
        if (fs::exists(fs::symlink_status(target))) {
            const fs::path old = FolderBeside(target, "old");
            fs::rename(target, old / kWebFolder);
            fs::rename(staged, target);
            fs::remove_all(old);
        } else {
            fs::rename(staged, target);
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        throw;
    }
}

// The time of the run, local as DOS keeps it, for the archive's entries.
release::DosTime TimeOfTheRun() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return release::DosTimeOf(0, 1, 1, 0, 0, 0);  // DOS's first day
    return release::DosTimeOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec);
}

// "INTRO.EXE, FILE_ID.DIZ and QVN96.NFO".
std::string EntryNames(const ReleaseInputs& inputs) {
    std::string names = std::string(release::kArchiveExeName) + (inputs.groupText ? ", " : " and ");
    names += release::kFileIdName;
    if (inputs.groupText) names += " and " + inputs.groupText->name;
    return names;
}

}  // namespace

int RunMake(const MakeOptions& options, const fs::path& program) {
    const InputsResult read = ReadInputs(options);
    if (!read.errors.empty()) {
        for (const std::string& error : read.errors) std::cerr << error << '\n';
        return Fail(kExitBadInput, "nothing written");
    }
    const fs::path output = options.output;
    if (const auto why = app_common::WhyNoDirectory(output)) {
        return Fail(kExitUsage, "-o " + output.string() + ": cannot write there: " + *why);
    }
    const KitFilesResult kit = FindKitFiles(program);
    if (!kit.error.empty()) return Fail(kExitFailed, kit.error);
    const module_file::FileBytes codeFile = module_file::ReadFileBytes(kit.files.codeImage, kLargestCodeImage);
    release::CodeImageResult code;
    code.error = !codeFile.error.empty() ? codeFile.error : codeFile.larger ? "larger than any code image" : "";
    if (code.error.empty()) code = release::ReadCodeImage(codeFile.bytes);
    if (!code.error.empty()) return Fail(kExitFailed, kit.files.codeImage.string() + ": " + code.error);

    const ReleaseInputs& inputs = read.inputs;
    const release::ExeResult exe = kit::WriteExe(code.code, inputs);
    if (!exe.error.empty()) return Fail(kExitBadInput, exe.error);
    release::ArchiveResult archive;
    if (options.zip) {
        archive = release::WriteReleaseArchive(exe.exe.bytes, inputs.fileId, inputs.groupText, TimeOfTheRun());
        if (!archive.error.empty()) return Fail(kExitBadInput, "the release archive: " + archive.error);
    }

    const fs::path exePath = output / kExeName;
    const fs::path webPath = output / kWebFolder;
    const fs::path archivePath = output / release::kArchiveName;
    try {
        fs::create_directories(output);
        app_common::WriteWholeFile(exePath, exe.exe.bytes);
        WriteWebPage(kit.files.webPage, webPath, exe.exe.bytes, inputs);
        if (options.zip) app_common::WriteWholeFile(archivePath, archive.zip);
    } catch (const std::exception& e) {
        return Fail(kExitFailed, e.what());
    }
    std::cout << exePath.string() << ": " << Grouped(exe.exe.bytes.size()) << " bytes; DOS must have "
              << Grouped(exe.exe.memoryBytes) << " bytes (" << Kib(exe.exe.memoryBytes)
              << ") of conventional memory free to start it\n";
    std::cout << webPath.string() << "/: the web page, to be served as static files\n";
    if (options.zip) {
        std::cout << archivePath.string() << ": the release archive, " << Grouped(archive.zip.size())
                  << " bytes: " << EntryNames(inputs) << "\n";
    }
    if (!options.video) return kExitDone;

    // The video shows what the EXE carries: the file just written, read back.
    const std::string video = (output / kVideoName).string();
    const std::string exeArgument = exePath.string();
    const int status = app::RunIntroCommand(
        {"--release", exeArgument, "--headless", "--key", kVideoKeySeconds, "--video", video}, "introkit");
    if (status != 0) return Fail(kExitFailed, video + ": the video was not made (status " + std::to_string(status) + ")");
    std::cout << video << ": the intro on the simulated PC\n";
    return kExitDone;
}

}  // namespace introkit
