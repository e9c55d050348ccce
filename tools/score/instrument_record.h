// One instrument record of an HSC-Tracker module (12 bytes) and the musical
// settings a score writes for it.
//
//  byte  register        bits
//  ----  --------------  ---------------------------------------------------
//   0    20h+carrier     x------- AM (tremolo)
//                        -x------ vibrato
//                        --x----- sustained (hold sustain level to key off)
//                        ---x---- KSR (envelope scales with pitch)
//                        ----xxxx multiple (0 = x1/2, 1..15)
//   1    20h+modulator   the same for the modulator
//   2    40h+carrier     xx------ key-scale level, STORED CODED (see below)
//                        --xxxxxx attenuation, 0 loudest .. 63 (0.75 dB steps)
//   3    40h+modulator   the same for the modulator
//   4    60h+carrier     xxxx---- attack rate    ----xxxx decay rate
//   5    60h+modulator   the same for the modulator
//   6    80h+carrier     xxxx---- sustain level  ----xxxx release rate
//   7    80h+modulator   the same for the modulator
//   8    C0h+channel     ----xxx- feedback 0..7
//                        -------x connection: 0 FM, 1 additive
//   9    E0h+carrier     ------xx waveform 0..3
//  10    E0h+modulator   ------xx waveform 0..3
//  11    (player)        xxxx---- fine tune 0..15, added to every F-number
//
// Chip key-scale bits 7-6: 00 none, 10 1.5 dB/oct, 01 3 dB/oct, 11 6 dB/oct.
// The record stores bytes 2 and 3 so that the player's b ^ ((b & 40h) << 1)
// gives the chip byte; that coding is its own inverse.
//
// Bits outside these fields (byte 8 bits 4-7, bytes 9/10 bits 2-7, byte 11
// bits 0-3) have no named setting; such records are written as raw bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace score {

using InstrumentRecord = std::array<std::uint8_t, 12>;

enum class KeyScale : std::uint8_t {  // value = chip bits 7-6
    None = 0b00,
    Db1_5 = 0b10,
    Db3 = 0b01,
    Db6 = 0b11,
};

enum class Connection : std::uint8_t { Fm = 0, Additive = 1 };

struct OperatorSettings {
    bool am = false;
    bool vibrato = false;
    bool sustained = false;
    bool ksr = false;
    std::uint8_t multiple = 0;     // 0..15
    KeyScale keyScale = KeyScale::None;
    std::uint8_t attenuation = 0;  // 0..63
    std::uint8_t attack = 0;       // 0..15
    std::uint8_t decay = 0;        // 0..15
    std::uint8_t sustain = 0;      // 0..15
    std::uint8_t release = 0;      // 0..15
    std::uint8_t waveform = 0;     // 0..3

    friend bool operator==(const OperatorSettings&, const OperatorSettings&) = default;
};

struct InstrumentSettings {
    OperatorSettings carrier;
    OperatorSettings modulator;
    std::uint8_t feedback = 0;  // 0..7
    Connection connection = Connection::Fm;
    std::uint8_t fineTune = 0;  // 0..15

    friend bool operator==(const InstrumentSettings&, const InstrumentSettings&) = default;
};

InstrumentRecord EncodeInstrument(const InstrumentSettings& settings);

// The settings of a record, or nothing when it has bits no setting covers.
std::optional<InstrumentSettings> DecodeInstrument(const InstrumentRecord& record);

}  // namespace score
