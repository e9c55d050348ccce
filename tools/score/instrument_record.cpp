/*
 * Converts between the musical settings of an instrument and the bytes of its HSC record. Encoding
 * and decoding use the same OPL2 field descriptions, so a field's place is defined once for both
 * directions. Each operator is packed into five bytes of its own, which the instrument functions
 * then place at the carrier's or the modulator's positions in the record. Decoding refuses a
 * record with bits that no setting covers, because encoding could not bring them back.
 */
#include "tools/score/instrument_record.h"

#include "formats/opl2_registers.h"

namespace score {
namespace {

namespace hsc = formats::hsc;
using Regs = formats::Opl2Registers;

// The fields lie at the same bits for every operator and every channel.
constexpr int kOp = 0;
// Operator 0 and channel 0 therefore stand in for whichever one the record is played on; just the
// bit positions are used, not the register addresses.
constexpr int kCh = 0;

// The order of the members matters: EncodeOperator and DecodeInstrument fill this by position, and
// all five have the same type, so a swap would compile.
struct OperatorBytes {
    std::uint8_t characteristic, level, attackDecay, sustainRelease, wave;
};

// Settings must already lie in the ranges given in the header; no check is made here.
OperatorBytes EncodeOperator(const OperatorSettings& op) {
    const auto characteristic = static_cast<std::uint8_t>(
        Regs::OpTremolo(kOp).Bits(op.am) | Regs::OpVibrato(kOp).Bits(op.vibrato) |
        Regs::OpSustaining(kOp).Bits(op.sustained) | Regs::OpKeyScaleRate(kOp).Bits(op.ksr) |
        Regs::OpMultiple(kOp).Bits(op.multiple));
    // The level byte is first built as the chip has it, then turned into the module's key-scale
    // coding on return.
    const auto chipLevel = static_cast<std::uint8_t>(
        Regs::OpKeyScaleLevel(kOp).Bits(static_cast<std::uint8_t>(op.keyScale)) |
        Regs::OpTotalLevel(kOp).Bits(op.attenuation));
    const auto attackDecay = static_cast<std::uint8_t>(Regs::OpAttackRate(kOp).Bits(op.attack) |
                                                       Regs::OpDecayRate(kOp).Bits(op.decay));
    const auto sustainRelease = static_cast<std::uint8_t>(Regs::OpSustainLevel(kOp).Bits(op.sustain) |
                                                          Regs::OpReleaseRate(kOp).Bits(op.release));
    return {characteristic, hsc::KeyScaleCoding(chipLevel), attackDecay, sustainRelease,
            Regs::OpWaveform(kOp).Bits(op.waveform)};
}

OperatorSettings DecodeOperator(const OperatorBytes& b) {
    // The same KeyScaleCoding call serves both directions, so a round trip depends on it undoing
    // itself.
    const std::uint8_t chipLevel = hsc::KeyScaleCoding(b.level);
    OperatorSettings op;
    op.am = Regs::OpTremolo(kOp).Get(b.characteristic);
    op.vibrato = Regs::OpVibrato(kOp).Get(b.characteristic);
    op.sustained = Regs::OpSustaining(kOp).Get(b.characteristic);
    op.ksr = Regs::OpKeyScaleRate(kOp).Get(b.characteristic);
    op.multiple = Regs::OpMultiple(kOp).Get(b.characteristic);
    op.keyScale = static_cast<KeyScale>(Regs::OpKeyScaleLevel(kOp).Get(chipLevel));
    op.attenuation = Regs::OpTotalLevel(kOp).Get(chipLevel);
    op.attack = Regs::OpAttackRate(kOp).Get(b.attackDecay);
    op.decay = Regs::OpDecayRate(kOp).Get(b.attackDecay);
    op.sustain = Regs::OpSustainLevel(kOp).Get(b.sustainRelease);
    op.release = Regs::OpReleaseRate(kOp).Get(b.sustainRelease);
    // The byte is taken whole, without masking. That holds because DecodeInstrument has already
    // refused a waveform byte with anything outside bits 0-1.
    op.waveform = b.wave;
    return op;
}

// The bits of each record byte that no setting covers.
constexpr std::uint8_t kUnnamedConnectionBits =
    static_cast<std::uint8_t>(~(Regs::ChFeedback(kCh).Mask() | Regs::ChAdditive(kCh).Mask()));
// With the waveform in bits 0-1 this is 0xFC, so a waveform byte of 4 or more is refused. The cast
// is needed because `~` works on an int.
constexpr std::uint8_t kUnnamedWaveformBits = static_cast<std::uint8_t>(~Regs::OpWaveform(kOp).Mask());
// The fine tune sits in bits 4-7, which leaves 0x0F here: 0x30 decodes as fine tune 3, while 0x31
// is refused.
constexpr std::uint8_t kUnnamedFineTuneBits = static_cast<std::uint8_t>(~hsc::kFineTune.Mask());

}  // namespace

InstrumentRecord EncodeInstrument(const InstrumentSettings& s) {
    const OperatorBytes c = EncodeOperator(s.carrier);
    const OperatorBytes m = EncodeOperator(s.modulator);
    InstrumentRecord r{};
    r[hsc::kCarrierCharacteristic] = c.characteristic;
    r[hsc::kModulatorCharacteristic] = m.characteristic;
    r[hsc::kCarrierLevel] = c.level;
    r[hsc::kModulatorLevel] = m.level;
    r[hsc::kCarrierAttackDecay] = c.attackDecay;
    r[hsc::kModulatorAttackDecay] = m.attackDecay;
    r[hsc::kCarrierSustainRelease] = c.sustainRelease;
    r[hsc::kModulatorSustainRelease] = m.sustainRelease;
    // Feedback and connection belong to the channel, not to an operator, and share one byte.
    r[hsc::kFeedbackConnection] = static_cast<std::uint8_t>(
        Regs::ChFeedback(kCh).Bits(s.feedback) | Regs::ChAdditive(kCh).Bits(static_cast<std::uint8_t>(s.connection)));
    r[hsc::kCarrierWaveform] = c.wave;
    r[hsc::kModulatorWaveform] = m.wave;
    r[hsc::kFineTune.index] = hsc::kFineTune.Bits(s.fineTune);
    return r;
}

std::optional<InstrumentSettings> DecodeInstrument(const InstrumentRecord& r) {
    // The other eight bytes need no test, since the operator fields cover all their bits.
    const bool unnamedBits = (r[hsc::kFeedbackConnection] & kUnnamedConnectionBits) ||
                             (r[hsc::kCarrierWaveform] & kUnnamedWaveformBits) ||
                             (r[hsc::kModulatorWaveform] & kUnnamedWaveformBits) ||
                             (r[hsc::kFineTune.index] & kUnnamedFineTuneBits);
    if (unnamedBits) return std::nullopt;
    InstrumentSettings s;
    // The braces follow the member order of OperatorBytes, while the record alternates carrier and
    // modulator bytes.
    s.carrier = DecodeOperator({r[hsc::kCarrierCharacteristic], r[hsc::kCarrierLevel],
                                r[hsc::kCarrierAttackDecay], r[hsc::kCarrierSustainRelease],
                                r[hsc::kCarrierWaveform]});
    s.modulator = DecodeOperator({r[hsc::kModulatorCharacteristic], r[hsc::kModulatorLevel],
                                  r[hsc::kModulatorAttackDecay], r[hsc::kModulatorSustainRelease],
                                  r[hsc::kModulatorWaveform]});
    s.feedback = Regs::ChFeedback(kCh).Get(r[hsc::kFeedbackConnection]);
    s.connection = static_cast<Connection>(Regs::ChAdditive(kCh).Get(r[hsc::kFeedbackConnection]));
    s.fineTune = formats::Extract(r, hsc::kFineTune);
    return s;
}

}  // namespace score
