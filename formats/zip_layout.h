// A ZIP archive of stored entries, as PKZIP 1.0 and later read it on DOS.
// Every number is little-endian.
//
//   for each entry
//     local header, 30 bytes
//       00h  4  signature 04034B50h ("PK\3\4")
//       04h  2  version needed to extract: 10 (1.0)
//       06h  2  flags: 0
//       08h  2  method: 0, stored
//       0Ah  2  time of the entry (DOS time, below)
//       0Ch  2  date of the entry (DOS date, below)
//       0Eh  4  CRC-32 of the data
//       12h  4  size stored
//       16h  4  size of the data (the same: stored)
//       1Ah  2  name length n
//       1Ch  2  extra field length: 0
//       1Eh  n  name, code page 437
//     then the data
//   central directory, an entry each in the same order
//     central header, 46 bytes
//       00h  4  signature 02014B50h ("PK\1\2")
//       04h  2  version made by: high byte the system (0: MS-DOS, FAT),
//               low byte the version of the format (20: 2.0)
//       06h  2  version needed to extract
//       08h  2  flags
//       0Ah  2  method
//       0Ch  2  time
//       0Eh  2  date
//       10h  4  CRC-32
//       14h  4  size stored
//       18h  4  size of the data
//       1Ch  2  name length n   (06h-1Dh: as in the local header)
//       1Eh  2  extra field length: 0
//       20h  2  comment length: 0
//       22h  2  disk the entry starts on: 0
//       24h  2  internal attributes: 0
//       26h  4  external attributes: the DOS attribute byte (20h: archive)
//       2Ah  4  offset of the local header from the archive's start
//       2Eh  n  name
//   end record, 22 bytes
//       00h  4  signature 06054B50h ("PK\5\6")
//       04h  2  this disk: 0
//       06h  2  disk of the central directory: 0
//       08h  2  entries on this disk
//       0Ah  2  entries in all
//       0Ch  4  size of the central directory
//       10h  4  offset of the central directory
//       14h  2  comment length: 0
//
// DOS date and time, as the FAT file system keeps them:
//   date  xxxxxxx- --------  year - 1980 (0-127)
//         -------x xxx-----  month (1-12)
//         -------- ---xxxxx  day (1-31)
//   time  xxxxx--- --------  hour (0-23)
//         -----xxx xxx-----  minute (0-59)
//         -------- ---xxxxx  second / 2 (0-29)
//
// CRC-32: the reflected polynomial EDB88320h, starting from FFFFFFFFh,
// the result inverted.
//
// Header-only and freestanding: the kit's release archive writes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054B50;

inline constexpr std::size_t kLocalHeaderBytes = 30;
inline constexpr std::size_t kCentralHeaderBytes = 46;
inline constexpr std::size_t kEndRecordBytes = 22;

inline constexpr std::uint16_t kVersionNeeded = 10;
inline constexpr std::uint16_t kVersionMadeBy = 0 << 8 | 20;  // MS-DOS, format 2.0
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint32_t kDosArchiveAttribute = 0x20;

// The local header's fields, by their offsets.
enum LocalField : std::size_t {
    kLocalSignature = 0x00,
    kLocalVersionNeeded = 0x04,
    kLocalFlags = 0x06,
    kLocalMethod = 0x08,
    kLocalTime = 0x0A,
    kLocalDate = 0x0C,
    kLocalCrc = 0x0E,
    kLocalStoredSize = 0x12,
    kLocalSize = 0x16,
    kLocalNameLength = 0x1A,
    kLocalExtraLength = 0x1C,
};

// The central header's fields, by their offsets.
enum CentralField : std::size_t {
    kCentralSignature = 0x00,
    kCentralVersionMadeBy = 0x04,
    kCentralVersionNeeded = 0x06,
    kCentralFlags = 0x08,
    kCentralMethod = 0x0A,
    kCentralTime = 0x0C,
    kCentralDate = 0x0E,
    kCentralCrc = 0x10,
    kCentralStoredSize = 0x14,
    kCentralSize = 0x18,
    kCentralNameLength = 0x1C,
    kCentralExtraLength = 0x1E,
    kCentralCommentLength = 0x20,
    kCentralDiskStart = 0x22,
    kCentralInternalAttributes = 0x24,
    kCentralExternalAttributes = 0x26,
    kCentralLocalHeaderOffset = 0x2A,
};

// The end record's fields, by their offsets.
enum EndField : std::size_t {
    kEndSignature = 0x00,
    kEndThisDisk = 0x04,
    kEndDirectoryDisk = 0x06,
    kEndEntriesOnDisk = 0x08,
    kEndEntries = 0x0A,
    kEndDirectorySize = 0x0C,
    kEndDirectoryOffset = 0x10,
    kEndCommentLength = 0x14,
};

// What 16- and 32-bit fields hold: the most entries, the largest sizes and offsets.
inline constexpr std::size_t kMaxEntries = 0xFFFF;
inline constexpr std::uint64_t kMaxOffset = 0xFFFFFFFF;
inline constexpr std::size_t kMaxNameBytes = 0xFFFF;

inline constexpr int kFirstDosYear = 1980;
inline constexpr int kLastDosYear = kFirstDosYear + 127;

constexpr std::uint16_t DosDate(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - kFirstDosYear) << 9 | month << 5 | day);
}
constexpr std::uint16_t DosClock(int hour, int minute, int second) {
    return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}
constexpr int DosYear(std::uint16_t date) { return kFirstDosYear + (date >> 9); }
constexpr int DosMonth(std::uint16_t date) { return date >> 5 & 0x0F; }
constexpr int DosDay(std::uint16_t date) { return date & 0x1F; }
constexpr int DosHour(std::uint16_t time) { return time >> 11; }
constexpr int DosMinute(std::uint16_t time) { return time >> 5 & 0x3F; }
constexpr int DosSecond(std::uint16_t time) { return (time & 0x1F) * 2; }

inline constexpr std::uint32_t kCrcPolynomial = 0xEDB88320;
inline constexpr std::uint32_t kCrcStart = 0xFFFFFFFF;

static_assert(DosDate(1996, 12, 21) == 0x2195 && DosClock(23, 59, 58) == 0xBF7D);

}  // namespace formats::zip
