// Helpers of the simulated PC's tests: the beam's times, BIOS calls and the
// loops a program runs, written out as plain port reads.
#pragma once

#include <cstdint>

#include "formats/io_ports.h"
#include "formats/pit_registers.h"
#include "formats/vga_registers.h"
#include "sim/machine.h"
#include "sim/vga/vga.h"

namespace sim_test {

using sim::Nanoseconds;

inline constexpr std::uint16_t kStatusPort = formats::PortNumber(formats::Port::InputStatus1);
inline constexpr std::uint16_t kDacReadIndex = formats::PortNumber(formats::Port::DacReadIndex);
inline constexpr std::uint16_t kDacWriteIndex = formats::PortNumber(formats::Port::DacWriteIndex);
inline constexpr std::uint16_t kDacData = formats::PortNumber(formats::Port::DacData);
inline constexpr std::uint16_t kTimerCounter0 = formats::PortNumber(formats::Port::TimerCounter0);
inline constexpr std::uint16_t kTimerControl = formats::PortNumber(formats::Port::TimerControl);
inline constexpr std::uint8_t kRetraceBit = formats::kVerticalRetrace;
inline constexpr std::uint8_t kBlankBit = formats::kDisplayDisabled;

// Start of scan line `line` of frame `frame`.
inline Nanoseconds LineStart(std::int64_t frame, int line) {
    return sim::vga::TimeOfDot(frame * sim::vga::kDotsPerFrame + std::int64_t{line} * sim::vga::kDotsPerLine);
}
// Start of vertical sync of frame `frame` (where it completes).
inline Nanoseconds RetraceStart(std::int64_t frame) { return LineStart(frame, sim::vga::kRetraceFirstLine); }

inline void SpendUntil(sim::Machine& m, Nanoseconds t) {
    if (t > m.Now()) m.Spend(t - m.Now());
}

// The two-loop wait for the start of vertical retrace, one port read at a time.
inline void WaitRetraceByReads(sim::Machine& m) {
    while (m.In(kStatusPort) & kRetraceBit) {}
    while (!(m.In(kStatusPort) & kRetraceBit)) {}
}

inline void WaitRetrace(sim::Machine& m) {
    m.PollWhile(kStatusPort, kRetraceBit, kRetraceBit);
    m.PollWhile(kStatusPort, kRetraceBit, 0);
}

inline void SetDac(sim::Machine& m, std::uint8_t entry, sim::DacColor c) {
    m.Out(kDacWriteIndex, entry);
    m.Out(kDacData, c.Red);
    m.Out(kDacData, c.Green);
    m.Out(kDacData, c.Blue);
}

inline sim::Registers Int10(sim::Machine& m, std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    sim::Registers r{ax, 0, cx, dx, false};
    m.VideoBios(r);
    return r;
}

inline sim::Registers Int16(sim::Machine& m, std::uint16_t ax) {
    sim::Registers r{ax, 0, 0, 0, false};
    m.KeyboardBios(r);
    return r;
}

inline void FillText(sim::Machine& m, std::uint8_t ch, std::uint8_t attribute) {
    for (std::uint32_t i = 0; i < 4000; i += 2) {
        m.WriteVideo(i, ch);
        m.WriteVideo(i + 1, attribute);
    }
}

// The 8-bit intensity the screen shows for a 6-bit DAC component.
constexpr std::uint8_t Shown(std::uint8_t v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }
inline sim::Rgb Shown(sim::DacColor c) { return {Shown(c.Red), Shown(c.Green), Shown(c.Blue)}; }

// Timer counter 0 through its ports, as a program reaches it: its count
// (latched), its status (read back), and a control word with the count
// 65536, as a BIOS or a resident program sets it.
inline std::uint16_t LatchedCount(sim::Machine& m) {
    m.Out(kTimerControl, formats::pit::kLatchCounter0);
    const std::uint8_t low = m.In(kTimerCounter0);
    return static_cast<std::uint16_t>(m.In(kTimerCounter0) << 8 | low);
}
inline std::uint8_t TimerStatus(sim::Machine& m) {
    m.Out(kTimerControl, formats::pit::kReadBackStatus0);
    return m.In(kTimerCounter0);
}
inline void SetTimer(sim::Machine& m, std::uint8_t control, std::uint16_t count = 0) {
    m.Out(kTimerControl, control);
    m.Out(kTimerCounter0, static_cast<std::uint8_t>(count));
    m.Out(kTimerCounter0, static_cast<std::uint8_t>(count >> 8));
}

inline sim::Machine::Options Quiet(bool render = true) {
    sim::Machine::Options o;
    o.render = render;
    o.synthesize = false;
    return o;
}

}  // namespace sim_test
