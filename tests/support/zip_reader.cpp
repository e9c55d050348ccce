/*
 * Parses a ZIP archive strictly and returns its entries with their data copied out. ReadZip starts
 * from the end record in the last 22 bytes, which leads to the central directory, and for each
 * central header there it checks the matching local header, name and checksum. Two positions
 * advance side by side, one through the directory and one through the local entries, and at the
 * end both must land exactly on the next part, so no stray bytes go unnoticed. Bytes does the
 * bounds checks and Expect turns a failed condition into an exception.
 */
#include "tests/support/zip_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {
namespace {

// The layout from the format's description, not from the kit's
// formats/zip_layout.h: a fault in the writer's layout is not copied here.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
// The fixed part of each record; the name follows it in local and central headers.
constexpr std::size_t kLocalBytes = 30;
constexpr std::size_t kCentralBytes = 46;
constexpr std::size_t kEndBytes = 22;

// Bit by bit, as the format's description gives it.
std::uint32_t Crc32(std::string_view data) {
    // The register starts as all ones and is inverted at the end. Empty data therefore gives 0,
    // and "123456789" gives CBF43926h.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : data) {
        // The cast matters where char is signed: a byte of 80h or more would otherwise spread its
        // sign over the upper 24 bits.
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

// A bounds-checked view that does not own its bytes, which must outlive it. Text returns a copy,
// so the entries do not depend on them.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t At(std::size_t at, int count) const {
        Need(at, static_cast<std::size_t>(count));
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes_[at + static_cast<std::size_t>(i)];
        return value;
    }
    std::string Text(std::size_t at, std::size_t count) const {
        Need(at, count);
        return {bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.begin() + static_cast<std::ptrdiff_t>(at + count)};
    }
    std::size_t Size() const { return bytes_.size(); }

private:
    void Need(std::size_t at, std::size_t count) const {
        // Written as a subtraction so that a huge `count` cannot wrap the sum round; the first
        // test keeps the subtraction from going below zero.
        if (at > bytes_.size() || count > bytes_.size() - at) throw std::runtime_error("zip: a field past the end");
    }
    std::span<const std::uint8_t> bytes_;
};

void Expect(bool holds, const std::string& what) {
    if (!holds) throw std::runtime_error("zip: " + what);
}

}  // namespace

std::vector<ZipEntry> ReadZip(std::span<const std::uint8_t> data) {
    const Bytes bytes(data);
    // Must come first, as the subtraction below would wrap for a shorter input.
    Expect(bytes.Size() >= kEndBytes, "shorter than an end record");
    // The end record, with no comment: the last 22 bytes.
    const std::size_t end = bytes.Size() - kEndBytes;
    Expect(bytes.At(end, 4) == kEndSignature, "no end record in the last 22 bytes");
    Expect(bytes.At(end + 4, 2) == 0 && bytes.At(end + 6, 2) == 0, "more than one disk");
    const std::uint32_t count = bytes.At(end + 10, 2);
    Expect(bytes.At(end + 8, 2) == count, "entries on the disk and in all differ");
    const std::uint32_t directorySize = bytes.At(end + 12, 4);
    const std::uint32_t directoryOffset = bytes.At(end + 16, 4);
    // Added in 64 bits, because two 32-bit fields could wrap and match by accident. For one entry
    // named "a" with 5 bytes of data, the directory starts at 30 + 1 + 5 = 36 and takes 46 + 1 =
    // 47, so the end record is at 83.
    Expect(directoryOffset + std::uint64_t{directorySize} == end, "the central directory does not end at the end record");

    std::vector<ZipEntry> entries;
    std::size_t at = directoryOffset;
    std::size_t nextLocal = 0;  // the entries follow one another from the start
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string which = "entry " + std::to_string(i) + ": ";
        Expect(bytes.At(at, 4) == kCentralSignature, which + "no central header signature");
        ZipEntry entry;
        entry.versionMadeBy = static_cast<std::uint16_t>(bytes.At(at + 4, 2));
        entry.versionNeeded = static_cast<std::uint16_t>(bytes.At(at + 6, 2));
        const std::uint32_t flags = bytes.At(at + 8, 2);
        const std::uint32_t method = bytes.At(at + 10, 2);
        entry.time = static_cast<std::uint16_t>(bytes.At(at + 12, 2));
        entry.date = static_cast<std::uint16_t>(bytes.At(at + 14, 2));
        const std::uint32_t crc = bytes.At(at + 16, 4);
        const std::uint32_t stored = bytes.At(at + 20, 4);
        const std::uint32_t size = bytes.At(at + 24, 4);
        const std::uint32_t nameLength = bytes.At(at + 28, 2);
        // Extra field length and comment length together; as both must be 0, the next central
        // header follows right after the name.
        const std::uint32_t extras = bytes.At(at + 30, 2) + bytes.At(at + 32, 2);
        entry.externalAttributes = bytes.At(at + 38, 4);
        const std::uint32_t local = bytes.At(at + 42, 4);
        entry.name = bytes.Text(at + kCentralBytes, nameLength);
        Expect(method == 0 && flags == 0 && stored == size, which + "not a plain stored entry");
        Expect(extras == 0, which + "extra fields or a comment");
        // From here on `at` is the next central header, and this entry is read through `local`.
        at += kCentralBytes + nameLength;

        Expect(local == nextLocal, which + "its local header is not where the last entry ended");
        Expect(bytes.At(local, 4) == kLocalSignature, which + "no local header signature");
        // The local header lacks the "made by" version, so its fields from here to the sizes sit
        // two bytes earlier than in the central one, and four earlier from the start of the record
        // if its signature is left out of neither.
        Expect(bytes.At(local + 4, 2) == entry.versionNeeded && bytes.At(local + 6, 2) == flags &&
                   bytes.At(local + 8, 2) == method && bytes.At(local + 10, 2) == entry.time &&
                   bytes.At(local + 12, 2) == entry.date && bytes.At(local + 14, 4) == crc &&
                   bytes.At(local + 18, 4) == stored && bytes.At(local + 22, 4) == size,
               which + "the local header differs from the central one");
        Expect(bytes.At(local + 28, 2) == 0, which + "an extra field in the local header");
        // Uses the local header's own name length, so a match also proves both lengths equal and
        // nameLength can be used to find the data.
        Expect(bytes.Text(local + kLocalBytes, bytes.At(local + 26, 2)) == entry.name, which + "the local name differs");
        const std::size_t dataAt = local + kLocalBytes + nameLength;
        entry.data = bytes.Text(dataAt, size);
        Expect(Crc32(entry.data) == crc, which + "CRC-32 does not match the data");
        nextLocal = dataAt + size;
        entries.push_back(std::move(entry));
    }
    // The count in the end record must use up the directory exactly, and the last entry's data
    // must reach its start. An archive of nothing but an end record with zero fields passes and
    // gives an empty list.
    Expect(at == end && nextLocal == directoryOffset, "bytes between the entries, the directory and the end record");
    return entries;
}

std::vector<ZipEntry> ReadZip(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The entries hold copies, so they stay valid when this buffer goes.
    return ReadZip(bytes);
}

}  // namespace test_support
