// The OPL2 (YM3812) behind ports 388h/389h: register select, data, status
// with the two timers, every write kept with its virtual time and fed at that
// time to an emulator core that makes 49716 samples a second (mono). The
// register map is formats/opl2_registers.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "formats/opl2_registers.h"
#include "sim/types.h"

namespace sim {

class Opl2Core;

// The register file as last written; formats::Opl2Registers names its
// fields.
using Opl2RegisterFile = std::array<std::uint8_t, formats::Opl2Registers::kRegisters>;

class Opl2 {
public:
    enum class Core { Nuked, Fast };  // CNemuopl (accurate, stereo mixed to mono), CWemuopl
    static constexpr int kSampleRate = 49716;
    static constexpr int kChannels = formats::Opl2Registers::kChannels;
    static constexpr int kOperators = formats::Opl2Registers::kOperators;
    static constexpr int kRegisters = formats::Opl2Registers::kRegisters;
    static constexpr Nanoseconds kTimer1Count = 80 * kMicrosecond;
    static constexpr Nanoseconds kTimer2Count = 320 * kMicrosecond;
    static constexpr std::uint8_t kStatusIdle = formats::Opl2Registers::kStatusIdle;

    struct Write {
        Nanoseconds time = 0;
        std::uint8_t reg = 0;
        std::uint8_t value = 0;
        friend constexpr bool operator==(const Write&, const Write&) = default;
    };

    // Index of the sample that covers time t: floor(t * 49716 / 1e9).
    static constexpr std::uint64_t SampleAt(Nanoseconds t) {
        const auto ns = static_cast<std::uint64_t>(t < 0 ? 0 : t);
        constexpr std::uint64_t kNsPerSecond = kSecond;
        return ns / kNsPerSecond * kSampleRate + ns % kNsPerSecond * kSampleRate / kNsPerSecond;
    }

    // The first time covered by sample `index`: ceil(index * 1e9 / 49716).
    static constexpr Nanoseconds SampleStart(std::uint64_t index) {
        constexpr std::uint64_t kNsPerSecond = kSecond;
        return static_cast<Nanoseconds>(index / kSampleRate * kNsPerSecond +
                                        (index % kSampleRate * kNsPerSecond + kSampleRate - 1) / kSampleRate);
    }

    Opl2(Core core, bool synthesize);
    // Synthesis through a given core (tests look at what reaches it).
    explicit Opl2(std::unique_ptr<Opl2Core> core);
    ~Opl2();
    Opl2(const Opl2&) = delete;
    Opl2& operator=(const Opl2&) = delete;

    // Port side, at virtual time `now` (non-decreasing; an earlier time is
    // taken as the latest one seen).
    void WriteIndex(Nanoseconds now, std::uint8_t index);  // 388h
    void WriteData(Nanoseconds now, std::uint8_t value);   // 389h
    std::uint8_t ReadStatus(Nanoseconds now);               // 388h

    // Produce the samples before `now`: SampleAt(now) of them in all. A write
    // at time t is applied before sample SampleAt(t), so it implies
    // RunUntil(t). Rendering goes on in the background; the samples depend
    // only on the writes and the RunUntil calls, never on thread timing.
    void RunUntil(Nanoseconds now);
    // How long TakeSamples waits for the background rendering: not at all
    // (what is ready), until at least one sample is ready (none only when
    // everything asked for has been taken), or for everything asked for.
    enum class Wait { None, Some, All };
    // The samples made so far and not yet taken (mono, 16-bit).
    std::vector<std::int16_t> TakeSamples(Wait wait = Wait::All);
    // All samples made since power-on, taken or not (0 without synthesis).
    std::uint64_t SamplesMade() const;

    // The writes kept: every one since power-on, unless KeepLog(false).
    const std::vector<Write>& Log() const;
    // Off: the log is dropped and no longer kept, so that memory stays flat
    // however long the machine runs.
    void KeepLog(bool keep);
    // Called with each write as it is made (after the log, the registers
    // and the synthesis have taken it); it must not call back into the
    // machine.
    void OnWrite(std::function<void(const Write&)> sink);
    // The value each data write stores instead of the one written, from
    // the register and the written value: the log, the registers, the
    // synthesis and OnWrite all see it (a host's channel mute, for
    // example). It must not call back into the machine.
    void FilterWrites(std::function<std::uint8_t(std::uint8_t reg, std::uint8_t value)> filter);
    std::uint8_t Register(std::uint8_t reg) const;  // last value written
    const Opl2RegisterFile& RegisterFile() const;
    // No channel keyed on and no rhythm drum set: no note is playing (a
    // released note may still be fading).
    bool Silent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
