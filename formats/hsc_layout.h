// An HSC-Tracker module's layout: instrument records, order list and
// pattern cells, with the fields of their bytes. A module is read in place.
//
// Layout (no header, no signature):
//   0000h  128 instrument records of 12 bytes, record n at 12 * n
//   0600h  order list, 51 bytes, one per song position
//   0633h  patterns 0, 1, ... of 480h bytes: 64 rows of 9 cells,
//          a cell is note then effect; cell (r, c) at 18 * r + 2 * c
// The pattern count is (size - 633h) / 480h, rounded down: at most 50
// patterns (59,187 bytes), and some files carry one trailing byte more.
//
// Instrument record (C = carrier, M = modulator; the register fields are
// formats/opl2_registers.h's):
//   byte  goes to        holds
//    0    20h + C        tremolo, vibrato, sustaining, key scale rate, multiple
//    1    20h + M        (as 0)
//    2    40h + C        key scale level (stored coded, below), total level
//    3    40h + M        (as 2)
//    4    60h + C        attack rate, decay rate
//    5    60h + M        (as 4)
//    6    80h + C        sustain level, release rate
//    7    80h + M        (as 6)
//    8    C0h + channel  feedback, connection
//    9    E0h + C        waveform
//   10    E0h + M        waveform
//   11    (the player)   xxxx---- fine tune, added to every F-number played
//                        ----xxxx (unused)
// Bytes 2 and 3 hold the key-scale bits coded: bit 6 set means bit 7 is
// flipped, so the chip's byte is b ^ ((b & 40h) << 1) (and the stored byte
// the same of the chip's: the coding is its own inverse).
//
// Order list byte:
//   00h-7Fh  pattern number
//   80h-B1h  go to song position (byte AND 7Fh)
//   B2h-FFh  end mark (trackers write FFh): go on at position 0
// Song positions run 0-49; past 49 playback wraps to 0.
//
// Cell:
//   note    00h none; 01h-60h the notes C-0..B-7 (12 * octave + semitone
//           + 1); 7Fh key off, as is any note above B-7;
//           x------- set: an instrument change, nothing else in the cell
//   effect  xxxx---- effect kind      ----xxxx its value x
//           -xxxxxxx after an instrument change: the instrument number
//
// A row plays every `speed` timer ticks: 2 at the start, x + 1 after an Fx
// effect.
//
// Header-only and freestanding: the player on both targets, the score
// tools and the module checks read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/byte_field.h"

namespace formats::hsc {

inline constexpr int kInstruments = 128;
inline constexpr int kInstrumentBytes = 12;
inline constexpr std::size_t kOrderOffset = kInstruments * kInstrumentBytes;  // 600h
inline constexpr int kOrderBytes = 51;
inline constexpr int kSongPositions = 50;
inline constexpr std::size_t kPatternOffset = kOrderOffset + kOrderBytes;  // 633h
inline constexpr int kRows = 64;
inline constexpr int kChannels = 9;
inline constexpr int kCellBytes = 2;
inline constexpr int kRowBytes = kChannels * kCellBytes;
inline constexpr std::size_t kPatternBytes = kRows * kRowBytes;  // 480h
inline constexpr int kMaxPatterns = 50;

constexpr std::size_t ModuleBytes(int patterns) {
    return kPatternOffset + static_cast<std::size_t>(patterns) * kPatternBytes;
}
inline constexpr std::size_t kMinModuleBytes = ModuleBytes(0);
// 50 patterns and the one trailing byte some files carry.
inline constexpr std::size_t kMaxModuleBytes = ModuleBytes(kMaxPatterns) + 1;

constexpr int PatternCount(std::size_t moduleBytes) {
    return moduleBytes < kPatternOffset
               ? 0
               : static_cast<int>((moduleBytes - kPatternOffset) / kPatternBytes);
}

static_assert(kPatternOffset == 0x633 && kPatternBytes == 0x480 && kMaxModuleBytes == 59188);

// ---- Instrument record ----------------------------------------------------

using Instrument = std::span<const std::uint8_t, kInstrumentBytes>;

constexpr std::size_t InstrumentOffset(int number) { return static_cast<std::size_t>(number) * kInstrumentBytes; }

inline Instrument InstrumentAt(const std::uint8_t* module, int number) {
    return Instrument(module + InstrumentOffset(number), kInstrumentBytes);
}

// The record byte that goes to each register.
enum RecordByte : std::uint8_t {
    kCarrierCharacteristic = 0,
    kModulatorCharacteristic = 1,
    kCarrierLevel = 2,
    kModulatorLevel = 3,
    kCarrierAttackDecay = 4,
    kModulatorAttackDecay = 5,
    kCarrierSustainRelease = 6,
    kModulatorSustainRelease = 7,
    kFeedbackConnection = 8,
    kCarrierWaveform = 9,
    kModulatorWaveform = 10,
};
inline constexpr ByteField kFineTune = {11, 4, 4};

// A level byte (2 or 3) as stored <-> as the chip takes it.
constexpr std::uint8_t KeyScaleCoding(std::uint8_t b) {
    return static_cast<std::uint8_t>(b ^ ((b & 0x40) << 1));
}
static_assert(KeyScaleCoding(0x40) == 0xC0 && KeyScaleCoding(0xC0) == 0x40 && KeyScaleCoding(0x80) == 0x80);

// ---- Order list -------------------------------------------------------------

inline constexpr std::uint8_t kFirstJump = 0x80;
inline constexpr std::uint8_t kFirstEndMark = 0xB2;
inline constexpr std::uint8_t kLastJump = kFirstEndMark - 1;
inline constexpr std::uint8_t kEndMark = 0xFF;

inline std::uint8_t OrderEntry(const std::uint8_t* module, int position) {
    return module[kOrderOffset + position];
}
constexpr bool IsPattern(std::uint8_t entry) { return entry < kFirstJump; }
constexpr bool IsJump(std::uint8_t entry) { return entry >= kFirstJump && entry < kFirstEndMark; }
constexpr bool IsEndMark(std::uint8_t entry) { return entry >= kFirstEndMark; }
constexpr int JumpTarget(std::uint8_t entry) { return entry & 0x7F; }

// ---- Pattern cells ------------------------------------------------------------

struct Cell {
    std::uint8_t note = 0;
    std::uint8_t effect = 0;
};

inline constexpr std::uint8_t kNoNote = 0x00;
inline constexpr std::uint8_t kFirstNote = 0x01;  // C-0
inline constexpr int kNotesPerOctave = 12;
inline constexpr int kOctaves = 8;
inline constexpr std::uint8_t kLastNote = kFirstNote + kOctaves * kNotesPerOctave - 1;  // B-7
inline constexpr std::uint8_t kKeyOffNote = 0x7F;

// Fields of the cell's bytes: 0 the note, 1 the effect.
inline constexpr ByteField kInstrumentChange = {0, 7, 1};
inline constexpr ByteField kInstrumentNumber = {1, 0, 7};
inline constexpr ByteField kEffectKind = {1, 4, 4};
inline constexpr ByteField kEffectValue = {1, 0, 4};

constexpr std::size_t CellOffset(int pattern, int row, int channel) {
    return kPatternOffset + kPatternBytes * static_cast<std::size_t>(pattern) +
           static_cast<std::size_t>(kRowBytes * row + kCellBytes * channel);
}

inline Cell CellAt(const std::uint8_t* module, int pattern, int row, int channel) {
    const std::uint8_t* cell = module + CellOffset(pattern, row, channel);
    return {cell[0], cell[1]};
}

constexpr bool IsInstrumentSet(Cell cell) { return (cell.note & kInstrumentChange.Mask()) != 0; }
constexpr std::uint8_t InstrumentNumber(Cell cell) { return kInstrumentNumber.Get(cell.effect); }
constexpr std::uint8_t EffectKind(Cell cell) { return kEffectKind.Get(cell.effect); }
constexpr std::uint8_t EffectValue(Cell cell) { return kEffectValue.Get(cell.effect); }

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

inline constexpr std::uint8_t kStartSpeed = 2;

}  // namespace formats::hsc
