// The simulated PC under a busy program written against it directly: every
// frame a raster-bar loop (one DAC entry rewritten in each of 350 horizontal
// blankings) over a block-letter logo, with nine OPL2 voices playing notes that
// change every few frames. Prints virtual time over wall time for rendering
// with each OPL2 core, for each core alone, and for timing alone (no
// rendering, no sound).
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "formats/io_ports.h"
#include "formats/opl2_registers.h"
#include "formats/vga_registers.h"
#include "sim/machine.h"

namespace {

using sim::Machine;
using Regs = formats::Opl2Registers;

using formats::Port;
using formats::PortNumber;
constexpr std::uint16_t kStatus = PortNumber(Port::InputStatus1);
constexpr std::uint16_t kDacWriteIndex = PortNumber(Port::DacWriteIndex);
constexpr std::uint16_t kDacData = PortNumber(Port::DacData);
constexpr std::uint16_t kOplIndex = PortNumber(Port::OplIndex);
constexpr std::uint16_t kOplData = PortNumber(Port::OplData);
constexpr std::uint8_t kRetrace = formats::kVerticalRetrace;
constexpr std::uint8_t kBlank = formats::kDisplayDisabled;
constexpr int kLines = 350;
constexpr int kNoteFrames = 6;
constexpr std::uint64_t kCollectFrames = 64;
constexpr sim::Nanoseconds kRunTime = 60 * sim::kSecond;

void Opl(Machine& m, std::uint8_t reg, std::uint8_t value) {
    m.Out(kOplIndex, reg);
    m.Out(kOplData, value);
}

void SetUpVoices(Machine& m) {
    for (int c = 0; c < Regs::kChannels; ++c) {
        for (const std::uint8_t op : {Regs::ModulatorOffset(c), Regs::CarrierOffset(c)}) {
            Opl(m, Regs::Op(Regs::kCharacteristic, op), 0x21);  // sustaining, multiple 1
            Opl(m, Regs::Op(Regs::kLevel, op), op == Regs::ModulatorOffset(c) ? 0x18 : 0x04);
            Opl(m, Regs::Op(Regs::kAttackDecay, op), 0xF4);
            Opl(m, Regs::Op(Regs::kSustainRelease, op), 0x55);
        }
        Opl(m, Regs::Ch(Regs::kFeedbackConnection, c), 0x06);
    }
}

void PlayNotes(Machine& m, int step) {
    for (int c = 0; c < Regs::kChannels; ++c) {
        const int fnum = 0x157 + 40 * ((step + 3 * c) % 12);
        Opl(m, Regs::Ch(Regs::kKeyBlock, c), 0);  // key off
        Opl(m, Regs::Ch(Regs::kFrequencyLow, c), static_cast<std::uint8_t>(fnum));
        Opl(m, Regs::Ch(Regs::kKeyBlock, c),
            static_cast<std::uint8_t>(Regs::ChKeyOn(c).Bits(1) | Regs::ChBlock(c).Bits(3 + c % 3) |
                                      Regs::ChFrequencyHigh(c).Bits(fnum >> 8)));
    }
}

// A block-letter logo in colour 7 over rows 4-19 (full, upper and lower
// half blocks in letter strokes with spaces between), under the DOS prompt.
void DrawLogo(Machine& m) {
    for (int row = 4; row < 20; ++row) {
        for (int x = 2; x < 78; ++x) {
            const int stroke = (x / 4 + row / 3) % 3;
            const std::uint8_t ch = stroke == 0 ? ' ' : row % 3 == 0 ? 0xDF : row % 3 == 2 ? 0xDC : 0xDB;
            const auto at = static_cast<std::uint32_t>(row * 160 + 2 * x);
            m.WriteVideo(at, ch);
            m.WriteVideo(at + 1, 0x07);
        }
    }
}

void RasterFrame(Machine& m, int frame) {
    m.PollWhile(kStatus, kRetrace, kRetrace);
    m.PollWhile(kStatus, kRetrace, 0);
    for (int line = 0; line < kLines; ++line) {
        const auto v = static_cast<std::uint8_t>((line + frame) % 64);
        m.Out(kDacWriteIndex, 7);
        m.Out(kDacData, v);
        m.Out(kDacData, static_cast<std::uint8_t>(63 - v));
        m.PollWhile(kStatus, kBlank, kBlank);
        m.PollWhile(kStatus, kBlank, 0);
        m.Out(kDacData, static_cast<std::uint8_t>(line / 6));
    }
}

double Ratio(bool render, bool synthesize, sim::Opl2::Core core) {
    Machine::Options o;
    o.render = render;
    o.synthesize = synthesize;
    o.oplCore = core;
    Machine m(o);
    std::uint64_t samples = 0;
    // Samples are collected about once a second, as a recorder would, so
    // that synthesis in the background overlaps the machine's work.
    m.OnFrame([&m, &samples](const sim::Frame& f) {
        if (f.number % kCollectFrames == 0) samples += m.Opl().TakeSamples().size();
    });
    const auto start = std::chrono::steady_clock::now();
    DrawLogo(m);
    SetUpVoices(m);
    for (int frame = 0; m.Now() < kRunTime; ++frame) {
        if (frame % kNoteFrames == 0) PlayNotes(m, frame / kNoteFrames);
        RasterFrame(m, frame);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (synthesize && samples == 0) std::fprintf(stderr, "machine_bench: no samples were made\n");
    return static_cast<double>(m.Now()) / sim::kSecond / wall.count();
}

}  // namespace

int main() {
    std::printf("virtual time / wall time, %lld s of raster bars over a logo with nine voices\n",
                static_cast<long long>(kRunTime / sim::kSecond));
    std::printf("  rendering, accurate OPL2 core: %7.1fx  (target 30x)\n", Ratio(true, true, sim::Opl2::Core::Nuked));
    std::printf("  rendering, fast OPL2 core:     %7.1fx  (target 80x)\n", Ratio(true, true, sim::Opl2::Core::Fast));
    std::printf("  rendering, no sound:           %7.1fx\n", Ratio(true, false, sim::Opl2::Core::Fast));
    // Sound alone, for what synthesis costs the figures above.
    std::printf("  no rendering, accurate core:   %7.1fx\n", Ratio(false, true, sim::Opl2::Core::Nuked));
    std::printf("  no rendering, fast core:       %7.1fx\n", Ratio(false, true, sim::Opl2::Core::Fast));
    std::printf("  no rendering, no sound:        %7.1fx  (target 400x)\n", Ratio(false, false, sim::Opl2::Core::Fast));
    return 0;
}
