#include "tools/score/instrument_record.h"

namespace score {
namespace {

// Record byte index of each field, carrier first.
struct Byte {
    static constexpr int kCharCarrier = 0, kCharModulator = 1;
    static constexpr int kLevelCarrier = 2, kLevelModulator = 3;
    static constexpr int kAttackDecayCarrier = 4, kAttackDecayModulator = 5;
    static constexpr int kSustainReleaseCarrier = 6, kSustainReleaseModulator = 7;
    static constexpr int kFeedbackConnection = 8;
    static constexpr int kWaveCarrier = 9, kWaveModulator = 10;
    static constexpr int kFineTune = 11;
};

// Chip byte <-> stored byte of the level registers (an involution).
constexpr std::uint8_t CodeKeyScale(std::uint8_t b) {
    return static_cast<std::uint8_t>(b ^ ((b & 0x40) << 1));
}
static_assert(CodeKeyScale(CodeKeyScale(0x40)) == 0x40);
static_assert(CodeKeyScale(0x40) == 0xC0 && CodeKeyScale(0xC0) == 0x40);

constexpr std::uint8_t Nibbles(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
}
constexpr std::uint8_t High(std::uint8_t b) { return b >> 4; }
constexpr std::uint8_t Low(std::uint8_t b) { return b & 0x0F; }

struct OperatorBytes {
    std::uint8_t characteristic, level, attackDecay, sustainRelease, wave;
};

OperatorBytes EncodeOperator(const OperatorSettings& op) {
    const auto characteristic = static_cast<std::uint8_t>(
        (op.am ? 0x80 : 0) | (op.vibrato ? 0x40 : 0) | (op.sustained ? 0x20 : 0) |
        (op.ksr ? 0x10 : 0) | (op.multiple & 0x0F));
    const auto chipLevel = static_cast<std::uint8_t>(
        static_cast<std::uint8_t>(op.keyScale) << 6 | (op.attenuation & 0x3F));
    return {characteristic, CodeKeyScale(chipLevel), Nibbles(op.attack, op.decay),
            Nibbles(op.sustain, op.release), static_cast<std::uint8_t>(op.waveform & 0x03)};
}

OperatorSettings DecodeOperator(const OperatorBytes& b) {
    const std::uint8_t chipLevel = CodeKeyScale(b.level);
    OperatorSettings op;
    op.am = b.characteristic & 0x80;
    op.vibrato = b.characteristic & 0x40;
    op.sustained = b.characteristic & 0x20;
    op.ksr = b.characteristic & 0x10;
    op.multiple = Low(b.characteristic);
    op.keyScale = static_cast<KeyScale>(chipLevel >> 6);
    op.attenuation = chipLevel & 0x3F;
    op.attack = High(b.attackDecay);
    op.decay = Low(b.attackDecay);
    op.sustain = High(b.sustainRelease);
    op.release = Low(b.sustainRelease);
    op.waveform = b.wave;
    return op;
}

}  // namespace

InstrumentRecord EncodeInstrument(const InstrumentSettings& s) {
    const OperatorBytes c = EncodeOperator(s.carrier);
    const OperatorBytes m = EncodeOperator(s.modulator);
    InstrumentRecord r{};
    r[Byte::kCharCarrier] = c.characteristic;
    r[Byte::kCharModulator] = m.characteristic;
    r[Byte::kLevelCarrier] = c.level;
    r[Byte::kLevelModulator] = m.level;
    r[Byte::kAttackDecayCarrier] = c.attackDecay;
    r[Byte::kAttackDecayModulator] = m.attackDecay;
    r[Byte::kSustainReleaseCarrier] = c.sustainRelease;
    r[Byte::kSustainReleaseModulator] = m.sustainRelease;
    r[Byte::kFeedbackConnection] = static_cast<std::uint8_t>(
        (s.feedback & 0x07) << 1 | static_cast<std::uint8_t>(s.connection));
    r[Byte::kWaveCarrier] = c.wave;
    r[Byte::kWaveModulator] = m.wave;
    r[Byte::kFineTune] = static_cast<std::uint8_t>((s.fineTune & 0x0F) << 4);
    return r;
}

std::optional<InstrumentSettings> DecodeInstrument(const InstrumentRecord& r) {
    const bool unnamedBits = (r[Byte::kFeedbackConnection] & 0xF0) ||
                             (r[Byte::kWaveCarrier] & 0xFC) ||
                             (r[Byte::kWaveModulator] & 0xFC) || Low(r[Byte::kFineTune]);
    if (unnamedBits) return std::nullopt;
    InstrumentSettings s;
    s.carrier = DecodeOperator({r[Byte::kCharCarrier], r[Byte::kLevelCarrier],
                                r[Byte::kAttackDecayCarrier],
                                r[Byte::kSustainReleaseCarrier], r[Byte::kWaveCarrier]});
    s.modulator = DecodeOperator({r[Byte::kCharModulator], r[Byte::kLevelModulator],
                                  r[Byte::kAttackDecayModulator],
                                  r[Byte::kSustainReleaseModulator], r[Byte::kWaveModulator]});
    s.feedback = (r[Byte::kFeedbackConnection] >> 1) & 0x07;
    s.connection = static_cast<Connection>(r[Byte::kFeedbackConnection] & 0x01);
    s.fineTune = High(r[Byte::kFineTune]);
    return s;
}

}  // namespace score
