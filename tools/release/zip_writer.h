// A ZIP archive of stored entries (formats/zip_layout.h), written from bytes
// in memory: no files, so that the browser's kit writes the same archive.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace release {

// A date and time as ZIP (and the FAT file system) stores them.
struct DosTime {
    std::uint16_t date;
    std::uint16_t time;
    bool operator==(const DosTime&) const = default;
};

// A local date and time in DOS form; seconds are kept to the even second
// below. A time before 1980 is 1980-01-01 00:00:00, one after 2107 the last
// of 2107: the first and last DOS can hold.
DosTime DosTimeOf(int year, int month, int day, int hour, int minute, int second);

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

struct ArchiveEntry {
    std::string name;  // as stored: code page 437 (an ASCII name is the same)
    std::vector<std::uint8_t> bytes;
};

// The archive of `entries`, in their order, each stored with the time
// `when`: the same entries and time give the same bytes. The entries must
// fit the format (at most 65,535, names of at most 65,535 bytes, the whole
// under 4 GiB); else std::length_error.
std::vector<std::uint8_t> WriteZip(std::span<const ArchiveEntry> entries, DosTime when);

}  // namespace release
