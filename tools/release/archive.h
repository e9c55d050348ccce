// A release archive: INTRO.EXE, FILE_ID.DIZ and, when given, a text file of
// the group's own, stored in a ZIP archive. Bytes in, bytes out: the kit on
// the command line and in the browser make the same archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/release/file_id.h"
#include "tools/release/zip_writer.h"

namespace release {

inline constexpr std::string_view kArchiveExeName = "INTRO.EXE";
inline constexpr std::string_view kFileIdName = "FILE_ID.DIZ";
// The archive itself: 8.3 like the EXE it holds, so that a DOS disk or a
// board keeps it as named (the make page saves it under the same name).
inline constexpr std::string_view kArchiveName = "INTRO.ZIP";
// Far above any release's text file.
inline constexpr std::size_t kMaxGroupTextBytes = 1024 * 1024;

// Whether `name` can be the group's text file in the archive: a DOS file
// name (8.3; letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~), not a
// path, and neither of the archive's own two files. Empty when fine; else
// why not, as a sentence to follow the name.
std::string CheckEntryName(std::string_view name);

struct ArchiveResult {
    std::vector<std::uint8_t> zip;  // empty on error
    std::string error;
};

// INTRO.EXE, FILE_ID.DIZ (the bytes of FileIdFromCredit or ParseFileId) and the group's text file under its own name, each dated `when`.
ArchiveResult WriteReleaseArchive(std::span<const std::uint8_t> exe, std::span<const std::uint8_t> fileId,
                                  const std::optional<ArchiveEntry>& groupText, DosTime when);

}  // namespace release
