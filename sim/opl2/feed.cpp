#include "feed.h"

namespace sim {
namespace {

// Operator offsets within a block of 20h-35h etc., in chip order.
constexpr std::array<std::uint8_t, Opl2::kOperators> kOperatorOffsets = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
    0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

constexpr std::uint8_t kWaveSelect = 0x01;
constexpr std::uint8_t kTimer1 = 0x02;
constexpr std::uint8_t kTimerControl = 0x04;
constexpr std::uint8_t kConnectionFirst = 0xC0;
constexpr std::uint8_t kConnectionLast = 0xC8;
constexpr std::uint8_t kWaveformFirst = 0xE0;
constexpr std::uint8_t kWaveformLast = 0xF5;
constexpr std::uint8_t kBothSides = 0x30;

}  // namespace

std::span<const Opl2CoreWrite> Opl2Feed::Translate(std::uint64_t sample, std::uint8_t reg,
                                                   const Opl2Registers& regs) {
    const auto effectiveWaveform = [&](int op) {
        return waveSelect_ ? regs.op_waveform(op) : std::uint8_t{0};
    };
    const auto one = [&](std::uint8_t value) {
        out_[0] = {sample, reg, value};
        return std::span<const Opl2CoreWrite>(out_.data(), 1);
    };

    if (reg == kWaveSelect) {
        if (regs.waveform_select_enable() == waveSelect_) return {};
        waveSelect_ = regs.waveform_select_enable();
        for (std::size_t i = 0; i < kOperatorOffsets.size(); ++i) {
            const int op = kOperatorOffsets[i];
            out_[i] = {sample, static_cast<std::uint8_t>(kWaveformFirst + op),
                       effectiveWaveform(op)};
        }
        return out_;
    }
    if (reg >= kTimer1 && reg <= kTimerControl) return {};
    if (reg >= kWaveformFirst && reg <= kWaveformLast) return one(effectiveWaveform(reg - kWaveformFirst));
    if (reg >= kConnectionFirst && reg <= kConnectionLast) return one(regs.r[reg] | kBothSides);
    return one(regs.r[reg]);
}

}  // namespace sim
