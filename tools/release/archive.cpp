/*
 * Checks what goes into a release archive and passes the entries to WriteZip in a fixed order: the
 * EXE, the description, then the group's text if there is one. Each fault found here returns
 * before the archive is written, leaving the error set and the bytes empty.
 */
#include "tools/release/archive.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "tools/picture/diagnostic.h"
#include "tools/picture/utf8.h"

namespace release {
namespace {

constexpr std::size_t kMaxBaseName = 8;
constexpr std::size_t kMaxExtension = 3;
constexpr std::string_view kNameSymbols = "!#$%&'()-@^_`{}~";
// Names DOS gives its devices, with any extension: a file of that name
// cannot be made.
constexpr std::array<std::string_view, 11> kDeviceNames = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                           "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

// The dot is left out because the caller deals with it. The range test must come before the cast:
// U+0121 would otherwise narrow to 0x21 and pass as an exclamation mark.
bool IsNameCharacter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
           (c < 0x80 && kNameSymbols.find(static_cast<char>(c)) != std::string_view::npos);
}

// Ignores case, as DOS does in file names. Names of different length are unequal, and the casts
// keep negative char values away from toupper.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string CheckEntryName(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name == "." || name == "..") return "names a folder, not a file";
    if (name.find_first_of("/\\") != std::string_view::npos) {
        return "has a folder in it; the archive holds a file under its own name alone";
    }
    // Malformed UTF-8 arrives as U+FFFD and is refused here. Names that pass are plain ASCII, so
    // the byte counts below are also character counts.
    for (const char32_t c : picture::DecodeUtf8(name)) {
        if (c != U'.' && !IsNameCharacter(c)) {
            return "has character " + picture::DescribeCharacter(c) +
                   ", not one of a DOS file name's (letters A-Z, digits and " + std::string(kNameSymbols) + ")";
        }
    }
    // Splits at the first dot, so a second one shows up in the extension: "A.B.C" leaves "B.C" and
    // is refused. "README" has no extension and passes, while "README." and ".TXT" fail on an
    // empty part.
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > kMaxBaseName || extension.find('.') != std::string_view::npos ||
        (dot != std::string_view::npos && (extension.empty() || extension.size() > kMaxExtension))) {
        return "is not a DOS file name: 1 to 8 characters, then, if any, a dot and 1 to 3";
    }
    // Compares the base alone: "con.txt" is refused, "CONFIG.TXT" is not.
    for (const std::string_view device : kDeviceNames) {
        if (SameName(base, device)) return "is a DOS device's name, " + std::string(device) + ":, not a file's";
    }
    // Compares the whole name, so "intro.exe" is refused but "INTRO.TXT" can stand beside the EXE.
    for (const std::string_view own : {kArchiveExeName, kFileIdName}) {
        if (SameName(name, own)) return "is the archive's own " + std::string(own);
    }
    return {};
}

ArchiveResult WriteReleaseArchive(std::span<const std::uint8_t> exe, std::span<const std::uint8_t> fileId,
                                  const std::optional<ArchiveEntry>& groupText, DosTime when) {
    ArchiveResult result;
    if (fileId.empty()) {
        result.error = std::string(kFileIdName) + " is empty";
        return result;
    }
    std::vector<ArchiveEntry> entries = {
        {std::string(kArchiveExeName), {exe.begin(), exe.end()}},
        {std::string(kFileIdName), {fileId.begin(), fileId.end()}},
    };
    if (groupText) {
        if (const std::string why = CheckEntryName(groupText->name); !why.empty()) {
            result.error = "'" + groupText->name + "' " + why;
            return result;
        }
        // The limit itself is allowed: a text of exactly 1048576 bytes passes.
        if (groupText->bytes.size() > kMaxGroupTextBytes) {
            result.error = groupText->name + " is larger than " + std::to_string(kMaxGroupTextBytes) +
                           " bytes, more than any release's text";
            return result;
        }
        entries.push_back(*groupText);
    }
    result.zip = WriteZip(entries, when);
    return result;
}

}  // namespace release
