// Hand-made modules and a simulated PC to play them on, for the music
// component's tests: what reaches the OPL2, tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "formats/bios.h"
#include "formats/hsc_layout.h"
#include "formats/opl2_registers.h"
#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"

namespace music_test {

namespace hsc = formats::hsc;

// One register write as the chip saw it.
struct W {
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    friend bool operator==(W, W) = default;
    friend std::ostream& operator<<(std::ostream& os, W w) {
        const char* digits = "0123456789ABCDEF";
        return os << digits[w.reg >> 4] << digits[w.reg & 15] << ' ' << digits[w.value >> 4]
                  << digits[w.value & 15];
    }
};
using Writes = std::vector<W>;

// A module: instruments all 0, order list "pattern 0, end mark", empty
// patterns.
class Module {
public:
    explicit Module(int patterns = 1) : bytes_(hsc::kPatternOffset + hsc::kPatternBytes * patterns, 0) {
        Order({0, 0xFF});
    }
    Module& Instrument(int number, const std::array<std::uint8_t, hsc::kInstrumentBytes>& record) {
        for (int i = 0; i < hsc::kInstrumentBytes; ++i) bytes_[number * hsc::kInstrumentBytes + i] = record[i];
        return *this;
    }
    Module& Order(std::initializer_list<std::uint8_t> entries) {
        int i = 0;
        for (std::uint8_t e : entries) bytes_[hsc::kOrderOffset + i++] = e;
        for (; i < hsc::kOrderBytes; ++i) bytes_[hsc::kOrderOffset + i] = 0xFF;
        return *this;
    }
    Module& OrderAt(int position, std::uint8_t entry) {
        bytes_[hsc::kOrderOffset + position] = entry;
        return *this;
    }
    Module& Cell(int pattern, int row, int channel, std::uint8_t note, std::uint8_t effect = 0) {
        const std::size_t at = hsc::CellOffset(pattern, row, channel);
        bytes_[at] = note;
        bytes_[at + 1] = effect;
        return *this;
    }
    // Note number of an octave and a semitone (0 = C), as stored: n + 1.
    static std::uint8_t Note(int octave, int semitone) {
        return static_cast<std::uint8_t>(hsc::kFirstNote + octave * hsc::kNotesPerOctave + semitone);
    }
    // Its far address on the machine the hw calls go to (inside Rig::Run).
    hw::FarPtr Data() const { return hw::FarAddress(bytes_); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

inline constexpr std::uint8_t kTimerTick = formats::kUserTick;

// A quiet simulated PC (no frames, no samples) and its OPL2 log.
class Rig {
public:
    explicit Rig(std::string commandTail = {}) : machine(Options(std::move(commandTail))) {}

    sim::Machine machine;

    // Runs `body` with the hw calls going to the machine, interrupts on.
    void Run(const std::function<void()>& body) {
        platform::sim_target::RunBare(machine, [&] {
            hw::EnableInterrupts();
            body();
        });
    }

    // The writes logged since the last Take.
    Writes Take() {
        const auto& log = machine.Opl().Log();
        Writes writes;
        for (; taken_ < log.size(); ++taken_) writes.push_back({log[taken_].reg, log[taken_].value});
        return writes;
    }

    // Inside Run: virtual time passes until `n` more timer ticks were taken.
    void WaitTicks(int n) {
        const std::uint64_t until = machine.TicksDelivered() + static_cast<std::uint64_t>(n);
        while (machine.TicksDelivered() < until) hw::WaitMicroseconds(1000);
    }

    // StartMusic, then `ticks` ticks; entry 0 holds StartMusic's writes,
    // entry k those of tick k. `beforeTick(k)` runs just before tick k is
    // awaited. The music is stopped at the end.
    std::vector<Writes> Play(const Module& module, int ticks,
                             const std::function<void(int)>& beforeTick = {}) {
        std::vector<Writes> log;
        Run([&] {
            platform::StartMusic(module.Data());
            log.push_back(Take());
            for (int k = 1; k <= ticks; ++k) {
                if (beforeTick) beforeTick(k);
                WaitTicks(1);
                log.push_back(Take());
            }
            platform::StopMusic();
        });
        Take();
        return log;
    }

    std::uint8_t Reg(std::uint8_t reg) const { return machine.Opl().Register(reg); }

private:
    static sim::Machine::Options Options(std::string commandTail) {
        sim::Machine::Options options;
        options.render = false;
        options.synthesize = false;
        options.commandTail = std::move(commandTail);
        return options;
    }
    std::size_t taken_ = 0;
};

// The writes of `writes` to registers in [first, last].
inline Writes Only(const Writes& writes, std::uint8_t first, std::uint8_t last) {
    Writes kept;
    for (W w : writes) {
        if (w.reg >= first && w.reg <= last) kept.push_back(w);
    }
    return kept;
}

// The writes of `writes` to the registers named.
inline Writes OnlyRegs(const Writes& writes, std::initializer_list<std::uint8_t> regs) {
    Writes kept;
    for (W w : writes) {
        for (std::uint8_t r : regs) {
            if (w.reg == r) kept.push_back(w);
        }
    }
    return kept;
}

// The writes of StartMusic after the silencing: from the first 01h write.
inline Writes AfterSilence(const Writes& start) {
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (start[i].reg == 0x01) return Writes(start.begin() + static_cast<std::ptrdiff_t>(i), start.end());
    }
    return {};
}

// Operator offsets of the channels, as the chip numbers them.
constexpr std::uint8_t Mod(int channel) { return formats::Opl2Registers::ModulatorOffset(channel); }
constexpr std::uint8_t Car(int channel) { return formats::Opl2Registers::CarrierOffset(channel); }

}  // namespace music_test
