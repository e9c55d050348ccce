// A DOS program of this project as files hold it: the code image the build
// makes once, and the EXE the kit writes from it and a program's data.
//
// Code image (the linker's output; platform/dos/intro.ld writes its header)
//   +0   4  "QVNC"
//   +4   2  format version, 1
//   +6   2  image bytes, a whole number of paragraphs: the data follow
//   +8   2  top of the program's segment (code, data, BSS and stack): SP
//   +10  2  entry offset: IP
//   +12  2  bytes of BSS kept for the data in the program's segment
//   +14  18 0
//   +32     the image: code and initialised data, from offset 0 of the
//           program's segment
//
// EXE: an MZ header of 2 paragraphs, the image, the program data
//   header +0   2  "MZ"
//          +2   2  bytes in the last 512-byte page (0: a whole page)
//          +4   2  512-byte pages of the file
//          +6   2  relocations: 0
//          +8   2  header paragraphs: 2
//          +10  2  minimum paragraphs above the load module
//          +12  2  maximum paragraphs above it: the same
//          +14  2  SS, relative to the load segment: 0
//          +16  2  SP: the top of the program's segment
//          +18  2  checksum: 0
//          +20  2  IP: the entry
//          +22  2  CS, relative to the load segment: 0
//          +24  2  relocation table offset: 1Ch (empty)
//          +26  2  overlay: 0
//          +28  2  offset of the program data in the load module (the
//                  image bytes), for tools that read the data back
//          +30  2  0
//
// Program data, at a paragraph of the load module
//   +0   2  its bytes, these 4 included
//   +2   2  paragraphs of the far block
//   +4      packed stream (platform/packed/unpack.h): the data in the
//           program's segment
//   ...     packed stream: the far block
//
// In memory, from the load segment (the PSP's 256 bytes before it):
//   + 0                            the program's segment, to its top
//   + top / 16                     the far block
//   + top / 16 + far paragraphs    the program data, moved there by the
//                                  start-up code (DOS loads it where the
//                                  BSS and the stack will be), then unpacked
//   + ... + data paragraphs        the start-up stack, 256 bytes: SS:SP of
//                                  the header, until the program's own
// The header's minimum allocation is what this needs beyond the load module.
//
// Header-only and freestanding: the DOS start-up code and the kit read it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats::program_image {

inline constexpr std::size_t kParagraph = 16;

// Code image header.
inline constexpr std::uint8_t kCodeSignature[4] = {'Q', 'V', 'N', 'C'};
inline constexpr std::uint16_t kCodeVersion = 1;
inline constexpr std::size_t kCodeHeaderBytes = 32;
inline constexpr std::size_t kCodeVersionAt = 4;
inline constexpr std::size_t kCodeImageBytesAt = 6;
inline constexpr std::size_t kCodeSegmentTopAt = 8;
inline constexpr std::size_t kCodeEntryAt = 10;
inline constexpr std::size_t kCodeDataCapacityAt = 12;

// MZ header.
inline constexpr std::size_t kMzHeaderBytes = 32;
inline constexpr std::size_t kMzPage = 512;
inline constexpr std::uint16_t kMzSignature = 0x5A4D;  // "MZ"
inline constexpr std::size_t kMzSignatureAt = 0;
inline constexpr std::size_t kMzLastPageBytesAt = 2;
inline constexpr std::size_t kMzPagesAt = 4;
inline constexpr std::size_t kMzRelocationsAt = 6;
inline constexpr std::size_t kMzHeaderParagraphsAt = 8;
inline constexpr std::size_t kMzMinimumAllocationAt = 10;
inline constexpr std::size_t kMzMaximumAllocationAt = 12;
inline constexpr std::size_t kMzStackSegmentAt = 14;
inline constexpr std::size_t kMzStackPointerAt = 16;
inline constexpr std::size_t kMzChecksumAt = 18;
inline constexpr std::size_t kMzEntryAt = 20;
inline constexpr std::size_t kMzCodeSegmentAt = 22;
inline constexpr std::size_t kMzRelocationTableAt = 24;
inline constexpr std::size_t kMzOverlayAt = 26;
inline constexpr std::size_t kMzProgramDataAt = 28;

// Memory.
inline constexpr std::size_t kPspBytes = 256;
inline constexpr std::size_t kStartupStackBytes = 256;

// Program data.
inline constexpr std::size_t kDataBytesAt = 0;
inline constexpr std::size_t kDataFarParagraphsAt = 2;
inline constexpr std::size_t kDataStreamsAt = 4;

// The largest load module of one segment's offsets (the data's words).
inline constexpr std::size_t kMaxDataBytes = 0xFFFF;

}  // namespace formats::program_image
