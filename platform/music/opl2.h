// The OPL2 (YM3812) as the player uses it: register map, operator offsets,
// and the one routine that writes a register.
//
//   reg      bits      field
//   01       --x-----  waveform select enable
//   08       x-------  CSM speech mode
//            -x------  keyboard split (note select)
//   20-35    x-------  tremolo (AM)
//            -x------  vibrato
//            --x-----  sustained envelope
//            ---x----  key scale rate
//            ----xxxx  frequency multiple
//   40-55    xx------  key scale level
//            --xxxxxx  attenuation (0 loudest .. 63 = 47.25 dB down)
//   60-75    xxxx----  attack rate
//            ----xxxx  decay rate
//   80-95    xxxx----  sustain level
//            ----xxxx  release rate
//   A0-A8    xxxxxxxx  F-number bits 0-7
//   B0-B8    --x-----  key on
//            ---xxx--  block (octave)
//            ------xx  F-number bits 8-9
//   BD       x-------  tremolo depth
//            -x------  vibrato depth
//            --x-----  rhythm mode
//            ---x----  bass drum     (channel 6)
//            ----x---  snare drum    (channel 7 carrier)
//            -----x--  tom-tom       (channel 8 modulator)
//            ------x-  top cymbal    (channel 8 carrier)
//            -------x  hi-hat        (channel 7 modulator)
//   C0-C8    ----xxx-  feedback
//            -------x  connection (1 = additive: both operators heard)
//   E0-F5    ------xx  waveform
//
// Operator registers (20h, 40h, 60h, 80h, E0h) are addressed as base plus
// the operator's offset; channel registers (A0h, B0h, C0h) as base plus the
// channel number.
#pragma once

#include <array>
#include <cstdint>

namespace platform::opl2 {

inline constexpr int kChannels = 9;

// Register bases.
enum Register : std::uint8_t {
    kTest = 0x01,
    kNoteSelect = 0x08,
    kCharacteristic = 0x20,  // + operator
    kLevel = 0x40,           // + operator
    kAttackDecay = 0x60,     // + operator
    kSustainRelease = 0x80,  // + operator
    kFrequencyLow = 0xA0,    // + channel
    kKeyBlock = 0xB0,        // + channel
    kRhythm = 0xBD,
    kFeedbackConnection = 0xC0,  // + channel
    kWaveform = 0xE0,            // + operator
};

// Register fields.
inline constexpr std::uint8_t kWaveformSelectEnable = 0x20;  // 01h
// 08h: CSM mode bit, as the module's start writes it; it does nothing while
// timer A is stopped, which the player never starts.
inline constexpr std::uint8_t kCsmMode = 0x80;               // 08h
inline constexpr std::uint8_t kKeyScaleLevelBits = 0xC0;     // 40h
inline constexpr std::uint8_t kAttenuationBits = 0x3F;       // 40h
inline constexpr std::uint8_t kMaxAttenuation = 63;
inline constexpr std::uint8_t kKeyOn = 0x20;                 // B0h
inline constexpr std::uint8_t kFrequencyHighBits = 0x03;     // B0h
inline constexpr std::uint8_t kRhythmMode = 0x20;            // BDh
inline constexpr std::uint8_t kBassDrum = 0x10;              // BDh
inline constexpr std::uint8_t kTopCymbal = 0x02;             // BDh
inline constexpr std::uint8_t kHiHat = 0x01;                 // BDh
inline constexpr std::uint8_t kAdditive = 0x01;              // C0h
inline constexpr std::uint8_t kFastestRelease = 0x0F;        // 80h

// Modulator offset of each channel; its carrier is 3 further on.
inline constexpr std::array<std::uint8_t, kChannels> kModulatorOffset = {
    0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
inline constexpr std::uint8_t kCarrierDistance = 3;

constexpr std::uint8_t ModulatorOffset(int channel) { return kModulatorOffset[channel]; }
constexpr std::uint8_t CarrierOffset(int channel) {
    return static_cast<std::uint8_t>(kModulatorOffset[channel] + kCarrierDistance);
}

// Register select at 388h, data at 389h, each followed by the reads of 388h
// the chip needs before it takes the next access.
void Write(std::uint8_t reg, std::uint8_t value);

inline constexpr int kReadsAfterIndex = 6;
inline constexpr int kReadsAfterData = 35;

}  // namespace platform::opl2
