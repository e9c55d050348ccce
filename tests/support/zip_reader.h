// A ZIP archive read back through its end record and central directory, as
// an unzipper finds its entries (PKWARE's APPNOTE): each entry's local
// header must agree with its central one, and its data with its CRC-32.
// Stored entries only (method 0), no ZIP64, one disk, as the kit writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace test_support {

struct ZipEntry {
    std::string name;
    std::string data;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t date = 0;  // DOS date and time
    std::uint16_t time = 0;
    std::uint32_t externalAttributes = 0;
};

// Throws std::runtime_error, naming what disagrees, on anything else.
std::vector<ZipEntry> ReadZip(std::span<const std::uint8_t> bytes);
std::vector<ZipEntry> ReadZip(const std::filesystem::path& path);

}  // namespace test_support
