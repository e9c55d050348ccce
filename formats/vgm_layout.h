// A VGM file (version 1.51) of one YM3812, the OPL2 of an AdLib card: a
// header, the chip's commands and waits, a GD3 tag of names.
//
// Header, 80h bytes, little-endian; a "rel." offset counts from the
// field's own position:
//   00h  4  "Vgm "
//   04h  4  end of file, rel. (the file's size - 4)
//   08h  4  version, BCD: 00000151h
//   14h  4  GD3 tag offset, rel.; 0: none
//   18h  4  total samples (44100 a second)
//   1Ch  4  loop offset, rel.: the command where playback goes on after the
//           end of the data; 0: no loop
//   20h  4  samples in the loop, from there to the end
//   24h  4  rate: 0, or the song's tick rate
//   34h  4  data offset, rel.: 4Ch for data at 80h
//   50h  4  YM3812 clock in Hz; bit 30: two chips
// Every other field, the other chips' clocks among them, is 0.
//
// Data:
//   5Ah rr dd  YM3812: register rr := dd
//   61h nn nn  wait n samples (16 bits)
//   62h        wait 735 samples (1/60 s)
//   63h        wait 882 samples (1/50 s)
//   7nh        wait n + 1 samples (n = 0-15)
//   66h        end of the data
//
// GD3 tag: "Gd3 ", version 00000100h, the byte length of what follows,
// then eleven strings in UTF-16LE, each ended by a 0 character (an empty
// one is that character alone), in the order of Gd3String.
//
// Header-only and freestanding: hsctool writes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats::vgm {

inline constexpr std::uint32_t kSampleRate = 44100;  // of every wait
inline constexpr std::uint32_t kVersion = 0x00000151;
inline constexpr std::uint32_t kYm3812Clock = 3'579'545;  // an AdLib's OPL2
inline constexpr std::size_t kHeaderBytes = 0x80;

// The header's fields, by their offsets.
enum HeaderField : std::size_t {
    kIdent = 0x00,
    kEndOfFile = 0x04,
    kVersionField = 0x08,
    kGd3Offset = 0x14,
    kTotalSamples = 0x18,
    kLoopOffset = 0x1C,
    kLoopSamples = 0x20,
    kRate = 0x24,
    kDataOffset = 0x34,
    kYm3812ClockField = 0x50,
};
inline constexpr char kIdentText[4] = {'V', 'g', 'm', ' '};

enum Command : std::uint8_t {
    kYm3812Write = 0x5A,
    kWait = 0x61,
    kWait60th = 0x62,
    kWait50th = 0x63,
    kEndOfData = 0x66,
    kShortWait = 0x70,  // + n: n + 1 samples
};
inline constexpr std::uint32_t kWait60thSamples = 735;
inline constexpr std::uint32_t kWait50thSamples = 882;
inline constexpr std::uint32_t kShortWaitMost = 16;
inline constexpr std::uint32_t kWaitMost = 0xFFFF;

inline constexpr char kGd3Ident[4] = {'G', 'd', '3', ' '};
inline constexpr std::uint32_t kGd3Version = 0x00000100;
enum class Gd3String {
    TrackName,
    TrackNameJapanese,
    GameName,
    GameNameJapanese,
    SystemName,
    SystemNameJapanese,
    Author,
    AuthorJapanese,
    ReleaseDate,
    MadeBy,
    Notes,
};
inline constexpr int kGd3Strings = 11;

}  // namespace formats::vgm
