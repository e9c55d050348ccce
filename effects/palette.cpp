#include "effects/palette.h"

#include <array>

#include "platform/hw.h"
#include "platform/runtime.h"

namespace effects {

void SetTextMode() {
    hw::Registers regs;
    regs.ax = BiosAx(VideoFunction::SetMode, static_cast<std::uint8_t>(VideoMode::ColorText80x25));
    hw::VideoBios(regs);
}

void WaitRetrace() {
    hw::PollWhile(hw::Port::InputStatus1, kVerticalRetrace, kVerticalRetrace);  // retrace in progress
    hw::PollWhile(hw::Port::InputStatus1, kVerticalRetrace, 0);                 // until the next begins
}

void SetColor(std::uint8_t Index, std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
    hw::Out(hw::Port::DacWriteIndex, Index);
    hw::Out(hw::Port::DacData, Red);
    hw::Out(hw::Port::DacData, Green);
    hw::Out(hw::Port::DacData, Blue);
}

void GetColor(std::uint8_t Index, std::uint8_t& Red, std::uint8_t& Green, std::uint8_t& Blue) {
    hw::Out(hw::Port::DacReadIndex, Index);
    Red = hw::In(hw::Port::DacData);
    Green = hw::In(hw::Port::DacData);
    Blue = hw::In(hw::Port::DacData);
}

namespace {

constexpr int kFadeSteps = kMaxComponent + 1;  // the 64th writes black once more

void Darken(std::uint8_t& component) {
    if (component > 0) --component;
}

}  // namespace

void FadeOut() {
    std::array<DacColor, kDacEntries> palette;
    platform::CheckStack(sizeof palette);

    // The palette is read once; anything else written to the DAC meanwhile
    // is overwritten at the next step.
    for (int entry = 0; entry < kDacEntries; ++entry) {
        DacColor& c = palette[entry];
        GetColor(static_cast<std::uint8_t>(entry), c.Red, c.Green, c.Blue);
    }

    // Every entry is written at every step, black or not.
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetrace();
        for (int entry = 0; entry < kDacEntries; ++entry) {
            DacColor& c = palette[entry];
            Darken(c.Red);
            Darken(c.Green);
            Darken(c.Blue);
            SetColor(static_cast<std::uint8_t>(entry), c.Red, c.Green, c.Blue);
        }
    }
}

}  // namespace effects
