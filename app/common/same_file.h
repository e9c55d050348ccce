// Whether files a command names are one and the same: an output that would
// overwrite one of the command's inputs, or another of its outputs, is
// refused before anything is written.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace app_common {

// A file as the command line names it.
struct NamedFile {
    std::string role;            // the option or argument naming it: "--summary", "OUT.wav"; may be empty
    std::filesystem::path path;  // for an output, "-" is standard output
};

// The first output that is an input or an earlier output, as
// "ROLE PATH: the same file as [the input] ROLE PATH"; nullopt when none is.
// Files are the same by device and inode, through any links (a symbolic
// link names the file it leads to; hard links are one file); an output
// still to be made is where it will be made. An input that is not there
// is left to its reader. Character devices (/dev/null, a terminal) take
// any number of outputs.
std::optional<std::string> FindSameFile(std::span<const NamedFile> inputs, std::span<const NamedFile> outputs);

// Whether the outputs `a` and `b` are one file (or one folder), as FindSameFile tells it.
bool IsSameOutput(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace app_common
