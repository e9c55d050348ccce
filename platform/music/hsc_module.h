// An HSC-Tracker module, read in place: layout, instrument record, order
// list and pattern cells.
//
// Layout (no header, no signature):
//   0000h  128 instrument records of 12 bytes, record n at 12 * n
//   0600h  order list, 51 bytes, one per song position
//   0633h  patterns 0, 1, ... of 480h bytes: 64 rows of 9 cells,
//          a cell is note then effect; cell (r, c) at 18 * r + 2 * c
//
// Instrument record (C = carrier, M = modulator):
//   byte  bits      field                     goes to
//    0    x-------  C tremolo                 20h + C
//         -x------  C vibrato
//         --x-----  C sustained envelope
//         ---x----  C key scale rate
//         ----xxxx  C frequency multiple
//    1    (as 0)    M                         20h + M
//    2    xx------  C key scale level, stored: bit 6 set flips bit 7
//         --xxxxxx  C attenuation             40h + C
//    3    (as 2)    M                         40h + M
//    4    xxxx----  C attack rate             60h + C
//         ----xxxx  C decay rate
//    5    (as 4)    M                         60h + M
//    6    xxxx----  C sustain level           80h + C
//         ----xxxx  C release rate
//    7    (as 6)    M                         80h + M
//    8    ----xxx-  feedback                  C0h + channel
//         -------x  connection (1 = additive)
//    9    ------xx  C waveform                E0h + C
//   10    ------xx  M waveform                E0h + M
//   11    xxxx----  fine tune, added to every F-number played
//         ----xxxx  (unused)
//
// Order list byte:
//   00h-7Fh  pattern number
//   80h-B1h  go to song position (byte AND 7Fh)
//   B2h-FFh  end mark: go on at position 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::hsc {

inline constexpr int kInstruments = 128;
inline constexpr int kInstrumentBytes = 12;
inline constexpr std::size_t kOrderOffset = 0x600;
inline constexpr int kOrderBytes = 51;
inline constexpr int kSongPositions = 50;  // 0-49; past 49 wraps to 0
inline constexpr std::size_t kPatternOffset = 0x633;
inline constexpr int kRows = 64;
inline constexpr int kChannels = 9;
inline constexpr int kCellBytes = 2;
inline constexpr int kRowBytes = kChannels * kCellBytes;
inline constexpr std::size_t kPatternBytes = kRows * kRowBytes;  // 480h
inline constexpr int kMaxPatterns = 50;
inline constexpr std::size_t kMinModuleBytes = kPatternOffset;
// 50 patterns and the one trailing byte some files carry.
inline constexpr std::size_t kMaxModuleBytes = kPatternOffset + kMaxPatterns * kPatternBytes + 1;

constexpr int PatternCount(std::size_t moduleBytes) {
    return moduleBytes < kPatternOffset
               ? 0
               : static_cast<int>((moduleBytes - kPatternOffset) / kPatternBytes);
}

// ---- Instrument record ----------------------------------------------------

using Instrument = std::span<const std::uint8_t, kInstrumentBytes>;

inline Instrument InstrumentAt(const std::uint8_t* module, int number) {
    return Instrument(module + number * kInstrumentBytes, kInstrumentBytes);
}

// The stored key-scale bits: bit 6 set means bit 7 must be flipped.
constexpr std::uint8_t CorrectKeyScale(std::uint8_t b) {
    return static_cast<std::uint8_t>(b ^ ((b & 0x40) << 1));
}

constexpr std::uint8_t CarrierCharacteristic(Instrument r) { return r[0]; }
constexpr std::uint8_t ModulatorCharacteristic(Instrument r) { return r[1]; }
constexpr std::uint8_t CarrierLevel(Instrument r) { return CorrectKeyScale(r[2]); }
constexpr std::uint8_t ModulatorLevel(Instrument r) { return CorrectKeyScale(r[3]); }
constexpr std::uint8_t CarrierAttackDecay(Instrument r) { return r[4]; }
constexpr std::uint8_t ModulatorAttackDecay(Instrument r) { return r[5]; }
constexpr std::uint8_t CarrierSustainRelease(Instrument r) { return r[6]; }
constexpr std::uint8_t ModulatorSustainRelease(Instrument r) { return r[7]; }
constexpr std::uint8_t FeedbackConnection(Instrument r) { return r[8]; }
constexpr bool IsAdditive(Instrument r) { return (r[8] & 0x01) != 0; }
constexpr std::uint8_t CarrierWaveform(Instrument r) { return r[9]; }
constexpr std::uint8_t ModulatorWaveform(Instrument r) { return r[10]; }
constexpr std::uint8_t FineTune(Instrument r) { return static_cast<std::uint8_t>(r[11] >> 4); }

// ---- Order list -------------------------------------------------------------

inline constexpr std::uint8_t kFirstJump = 0x80;
inline constexpr std::uint8_t kFirstEndMark = 0xB2;

inline std::uint8_t OrderEntry(const std::uint8_t* module, int position) {
    return module[kOrderOffset + position];
}
constexpr bool IsPattern(std::uint8_t entry) { return entry < kFirstJump; }
constexpr bool IsJump(std::uint8_t entry) { return entry >= kFirstJump && entry < kFirstEndMark; }
constexpr bool IsEndMark(std::uint8_t entry) { return entry >= kFirstEndMark; }
constexpr int JumpTarget(std::uint8_t entry) { return entry & 0x7F; }

// ---- Pattern cells ------------------------------------------------------------

struct Cell {
    std::uint8_t note = 0;    // 0 none; 1-127 note + 1; bit 7: instrument set
    std::uint8_t effect = 0;  // high nibble the effect, low nibble its value
};

constexpr std::size_t CellOffset(int pattern, int row, int channel) {
    return kPatternOffset + kPatternBytes * static_cast<std::size_t>(pattern) +
           static_cast<std::size_t>(kRowBytes * row + kCellBytes * channel);
}

inline Cell CellAt(const std::uint8_t* module, int pattern, int row, int channel) {
    const std::uint8_t* cell = module + CellOffset(pattern, row, channel);
    return {cell[0], cell[1]};
}

inline constexpr std::uint8_t kSetInstrument = 0x80;  // note bit 7
inline constexpr std::uint8_t kInstrumentNumberBits = 0x7F;

constexpr bool IsInstrumentSet(Cell cell) { return (cell.note & kSetInstrument) != 0; }
constexpr std::uint8_t EffectKind(Cell cell) { return cell.effect >> 4; }
constexpr std::uint8_t EffectValue(Cell cell) { return cell.effect & 0x0F; }

// Effect kinds (high nibble) and the 0x sub-effects (low nibble).
enum Effect : std::uint8_t {
    kEffectControl = 0x0,
    kEffectSlideUp = 0x1,
    kEffectSlideDown = 0x2,
    kEffectPercussion = 0x5,  // ignored
    kEffectFeedback = 0x6,
    kEffectCarrierLevel = 0xA,
    kEffectModulatorLevel = 0xB,
    kEffectLevel = 0xC,
    kEffectPositionJump = 0xD,
    kEffectSpeed = 0xF,
};
enum Control : std::uint8_t {
    kControlPatternBreak = 0x1,
    kControlFadeIn = 0x3,
    kControlRhythmOn = 0x5,
    kControlRhythmOff = 0x6,
};

// ---- Notes ----------------------------------------------------------------------

// n = note - 1; n = 7Eh or an octave above 7 keys the channel off.
inline constexpr std::uint8_t kKeyOffNote = 0x7E;
inline constexpr int kNotesPerOctave = 12;
inline constexpr int kHighestOctave = 7;

// F-numbers of C, C#, ... B.
inline constexpr std::array<std::uint16_t, kNotesPerOctave> kNoteFrequency = {
    363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

inline constexpr std::uint8_t kFadeInStart = 31;
inline constexpr std::uint8_t kStartSpeed = 2;

}  // namespace platform::hsc
