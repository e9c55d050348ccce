// Reading input files of any kind, at most a given number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace module_file {

struct FileBytes {
    std::vector<std::uint8_t> bytes;  // at most `limit` bytes
    std::string error;                // the OS's reason when reading failed
    bool larger = false;              // the file holds more than `limit` bytes
    std::optional<std::uint64_t> size;  // of a regular file
    std::string kind;                 // "a FIFO", "a character device", ...; empty: a regular file
};

// Reads no further than one byte past `limit`, and not at all when a
// regular file's size is already larger. A FIFO is read from when its
// writer opens it until the writer closes it.
FileBytes ReadFileBytes(const std::string& path, std::size_t limit);

}  // namespace module_file
