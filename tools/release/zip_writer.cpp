/*
 * Writes a ZIP archive into one byte vector, with entries stored uncompressed. WriteZip first has
 * CheckFits refuse what the format's fields can't hold, then makes one pass over the entries,
 * adding each local header, name and data to the output while collecting the matching central
 * headers in a second buffer. That directory and the end record follow the last entry. Each header
 * is filled field by field through Header, and Crc32 works from a table computed at compile time.
 */
#include "tools/release/zip_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "formats/zip_layout.h"

namespace release {
namespace zip = formats::zip;
namespace {

// Entry n is the CRC register after the byte n has been shifted out, lowest bit first. 128 shifts
// down to 1 in seven steps and the eighth brings in the polynomial, so kCrcTable[128] is
// kCrcPolynomial itself.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = c & 1 ? zip::kCrcPolynomial ^ c >> 1 : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Little-endian fields written at their offsets of a header.
class Header {
public:
    // The bytes start as zero, so a field that is never put reads as 0 in the archive.
    explicit Header(std::size_t size) : bytes_(size) {}
    void Put16(std::size_t at, std::uint64_t value) { Put(at, value, 2); }
    void Put32(std::size_t at, std::uint64_t value) { Put(at, value, 4); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    // The lowest byte goes first: 0x1234 as two bytes is 34 12. Bits above `size` bytes are
    // dropped without notice, which is why CheckFits has to run before any header is filled.
    void Put(std::size_t at, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> 8 * i);
    }
    std::vector<std::uint8_t> bytes_;
};

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void Append(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void CheckFits(std::span<const ArchiveEntry> entries) {
    if (entries.size() > zip::kMaxEntries) throw std::length_error("a ZIP archive holds at most 65,535 entries");
    // The sum is 64-bit, so it can pass the 4 GiB limit without wrapping. Names count twice
    // because the local and the central header are each followed by one.
    std::uint64_t total = zip::kEndRecordBytes;
    for (const ArchiveEntry& entry : entries) {
        if (entry.name.size() > zip::kMaxNameBytes) throw std::length_error("a ZIP entry's name is too long");
        total += zip::kLocalHeaderBytes + zip::kCentralHeaderBytes + 2 * entry.name.size() + entry.bytes.size();
    }
    if (total > zip::kMaxOffset) throw std::length_error("a ZIP archive without its 64-bit records holds under 4 GiB");
}

}  // namespace

DosTime DosTimeOf(int year, int month, int day, int hour, int minute, int second) {
    // Just the year and the second are brought into range; month, day, hour and minute are passed
    // on as given.
    if (year < zip::kFirstDosYear) return {zip::DosDate(zip::kFirstDosYear, 1, 1), zip::DosClock(0, 0, 0)};
    if (year > zip::kLastDosYear) return {zip::DosDate(zip::kLastDosYear, 12, 31), zip::DosClock(23, 59, 58)};
    // A leap second (60) is kept within the minute.
    return {zip::DosDate(year, month, day), zip::DosClock(hour, minute, std::min(second, 59))};
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = zip::kCrcStart;
    // The low byte of the register, mixed with the input byte, picks the table entry; the other
    // three bytes move down by one. The shift binds tighter than the XOR.
    for (const std::uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ crc >> 8;
    return ~crc;
}

std::vector<std::uint8_t> WriteZip(std::span<const ArchiveEntry> entries, DosTime when) {
    CheckFits(entries);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> directory;
    for (const ArchiveEntry& entry : entries) {
        const std::uint32_t crc = Crc32(entry.bytes);
        // Taken before the local header is appended, since the central header must point at that
        // header's first byte.
        const std::size_t offset = out.size();

        Header local(zip::kLocalHeaderBytes);
        local.Put32(zip::kLocalSignature, zip::kLocalHeaderSignature);
        local.Put16(zip::kLocalVersionNeeded, zip::kVersionNeeded);
        local.Put16(zip::kLocalMethod, zip::kMethodStored);
        local.Put16(zip::kLocalTime, when.time);
        local.Put16(zip::kLocalDate, when.date);
        local.Put32(zip::kLocalCrc, crc);
        // Stored data isn't compressed, so both size fields hold the same number.
        local.Put32(zip::kLocalStoredSize, entry.bytes.size());
        local.Put32(zip::kLocalSize, entry.bytes.size());
        local.Put16(zip::kLocalNameLength, entry.name.size());
        Append(out, local.Bytes());
        Append(out, entry.name);
        Append(out, entry.bytes);

        Header central(zip::kCentralHeaderBytes);
        central.Put32(zip::kCentralSignature, zip::kCentralHeaderSignature);
        central.Put16(zip::kCentralVersionMadeBy, zip::kVersionMadeBy);
        central.Put16(zip::kCentralVersionNeeded, zip::kVersionNeeded);
        central.Put16(zip::kCentralMethod, zip::kMethodStored);
        central.Put16(zip::kCentralTime, when.time);
        central.Put16(zip::kCentralDate, when.date);
        central.Put32(zip::kCentralCrc, crc);
        central.Put32(zip::kCentralStoredSize, entry.bytes.size());
        central.Put32(zip::kCentralSize, entry.bytes.size());
        central.Put16(zip::kCentralNameLength, entry.name.size());
        central.Put32(zip::kCentralExternalAttributes, zip::kDosArchiveAttribute);
        central.Put32(zip::kCentralLocalHeaderOffset, offset);
        Append(directory, central.Bytes());
        Append(directory, entry.name);
    }
    // Must be read before the directory is appended, as it is where the directory starts.
    const std::size_t directoryOffset = out.size();
    Append(out, directory);

    Header end(zip::kEndRecordBytes);
    end.Put32(zip::kEndSignature, zip::kEndRecordSignature);
    // The archive is a single disk, so both counts are the full number of entries.
    end.Put16(zip::kEndEntriesOnDisk, entries.size());
    end.Put16(zip::kEndEntries, entries.size());
    end.Put32(zip::kEndDirectorySize, directory.size());
    end.Put32(zip::kEndDirectoryOffset, directoryOffset);
    Append(out, end.Bytes());
    return out;
}

}  // namespace release
