// The score's form of one instrument record:
//
//   instrument 2 bass
//     carrier   mult=1 atten=0  attack=15 decay=5 sustain=3 release=6 sustained
//     modulator mult=1 atten=22 attack=15 decay=4 sustain=4 release=6 ksl=1.5
//     channel   feedback=5 connection=fm finetune=0
//
// or, for records with bits the named form has no setting for,
//
//   instrument 40
//     raw 01 02 03 04 05 06 07 08 F9 0A 0B 0C
//
// Operator fields: mult 0..15 (0 = x1/2), atten 0..63 (0 loudest),
// attack/decay/sustain/release 0..15, optional ksl 0|1.5|3|6 (dB per
// octave, default 0) and wave 0..3 (default 0); flags am, vib, sustained,
// ksr. Channel fields: feedback 0..7, connection fm|additive, optional
// finetune 0..15 (added to every F-number).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/score/instrument_record.h"

namespace score {

// Collects the lines of one instrument block; errors throw TextError.
class InstrumentBlock {
public:
    static bool IsBlockLine(std::string_view keyword);
    void AddLine(std::span<const std::string_view> words);
    InstrumentRecord Finish() const;

private:
    std::optional<OperatorSettings> carrier_;
    std::optional<OperatorSettings> modulator_;
    std::optional<InstrumentSettings> channel_;  // only the channel fields are used
    std::optional<InstrumentRecord> raw_;
};

// The block for record `number`, ending with a line end.
std::string FormatInstrument(int number, const InstrumentRecord& record);

}  // namespace score
