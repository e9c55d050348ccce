/*
 * Turns one chip register write into none, one or a full set of core writes, all stamped with the
 * same sample. Values are read back from the register file, so the caller must store the write
 * first. The results sit in a buffer that the next Translate call overwrites.
 */
#include "feed.h"

namespace sim {
namespace {

using Regs = formats::Opl2Registers;

constexpr std::uint8_t kWaveSelect = Regs::WaveformSelectEnable().index;
constexpr std::uint8_t kTimer1 = Regs::kTimer1Preset;
constexpr std::uint8_t kTimerControl = Regs::kTimerControl;
constexpr std::uint8_t kConnectionFirst = Regs::kFeedbackConnection;
constexpr std::uint8_t kConnectionLast = Regs::LastCh(Regs::kFeedbackConnection);
constexpr std::uint8_t kWaveformFirst = Regs::kWaveform;
constexpr std::uint8_t kWaveformLast = Regs::LastOp(Regs::kWaveform);
constexpr std::uint8_t kBothSides = 0x30;

}  // namespace

std::span<const Opl2CoreWrite> Opl2Feed::Translate(std::uint64_t sample, std::uint8_t reg,
                                                   const Opl2RegisterFile& regs) {
    const auto effectiveWaveform = [&](int op) {
        return waveSelect_ ? formats::Extract(regs, Regs::OpWaveform(op)) : std::uint8_t{0};
    };
    const auto one = [&](std::uint8_t value) {
        out_[0] = {sample, reg, value};
        return std::span<const Opl2CoreWrite>(out_.data(), 1);
    };

    if (reg == kWaveSelect) {
        const bool waveSelect = formats::Extract(regs, Regs::WaveformSelectEnable());
        // Rewriting the same enable bit changes no waveform, so the core gets nothing.
        if (waveSelect == waveSelect_) return {};
        waveSelect_ = waveSelect;
        for (int i = 0; i < Opl2::kOperators; ++i) {
            // Operator registers have gaps in their numbering, so the running number i has to be
            // mapped to a register offset.
            const int op = Regs::OperatorOffset(i);
            out_[i] = {sample, static_cast<std::uint8_t>(kWaveformFirst + op),
                       effectiveWaveform(op)};
        }
        return out_;
    }
    if (reg >= kTimer1 && reg <= kTimerControl) return {};
    // The distance from the first waveform register is the operator offset: E3h gives 3.
    if (reg >= kWaveformFirst && reg <= kWaveformLast) return one(effectiveWaveform(reg - kWaveformFirst));
    if (reg >= kConnectionFirst && reg <= kConnectionLast) return one(regs[reg] | kBothSides);
    return one(regs[reg]);
}

}  // namespace sim
