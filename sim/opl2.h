// The OPL2 (YM3812) behind ports 388h/389h: register select, data, status
// with the two timers, every write kept with its virtual time and fed at that
// time to an emulator core that makes 49716 samples a second (mono).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

class Opl2 {
public:
    enum class Core { Nuked, Fast };  // CNemuopl (accurate, stereo mixed to mono), CWemuopl
    static constexpr int kSampleRate = 49716;
    static constexpr int kChannels = 9;
    static constexpr int kRegisters = 256;

    struct Write {
        Nanoseconds time = 0;
        std::uint8_t reg = 0;
        std::uint8_t value = 0;
    };

    Opl2(Core core, bool synthesize);
    ~Opl2();
    Opl2(const Opl2&) = delete;
    Opl2& operator=(const Opl2&) = delete;

    // Port side, at virtual time `now` (non-decreasing).
    void WriteIndex(Nanoseconds now, std::uint8_t index);  // 388h
    void WriteData(Nanoseconds now, std::uint8_t value);   // 389h
    std::uint8_t ReadStatus(Nanoseconds now);               // 388h

    // Produce the samples up to `now`.
    void RunUntil(Nanoseconds now);
    // The samples made so far and not yet taken (mono, 16-bit).
    std::vector<std::int16_t> TakeSamples();
    std::uint64_t SamplesMade() const;

    const std::vector<Write>& Log() const;
    std::uint8_t Register(std::uint8_t reg) const;  // last value written
    // No channel keyed on and no rhythm drum set: nothing can sound.
    bool Silent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
