// One instrument record of an HSC-Tracker module (its bytes are drawn in
// formats/hsc_layout.h, the register fields they hold in
// formats/opl2_registers.h) and the musical settings a score writes for it.
//
// Key-scale level, chip bits 7-6: 00 none, 10 1.5 dB/oct, 01 3 dB/oct,
// 11 6 dB/oct; the record stores bytes 2 and 3 in the module's key-scale
// coding.
//
// Bits outside these fields (byte 8 bits 4-7, bytes 9/10 bits 2-7, byte 11
// bits 0-3) have no named setting; such records are written as raw bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "formats/hsc_layout.h"

namespace score {

using InstrumentRecord = std::array<std::uint8_t, formats::hsc::kInstrumentBytes>;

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
