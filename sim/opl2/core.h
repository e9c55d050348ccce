// The emulator cores behind the OPL2: something that takes register writes
// and makes mono 16-bit samples at 49716 Hz, one sample per chip cycle.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "chip.h"

namespace sim {

// A register write stamped with the index of the first sample it affects.
struct Opl2CoreWrite {
    std::uint64_t sample = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    friend constexpr bool operator==(const Opl2CoreWrite&, const Opl2CoreWrite&) = default;
};

class Opl2Core {
public:
    virtual ~Opl2Core() = default;
    virtual void Write(std::uint8_t reg, std::uint8_t value) = 0;
    // The next out.size() samples.
    virtual void Render(std::span<std::int16_t> out) = 0;
};

std::unique_ptr<Opl2Core> MakeNukedCore();
std::unique_ptr<Opl2Core> MakeFastCore();
std::unique_ptr<Opl2Core> MakeOpl2Core(Opl2::Core core);

}  // namespace sim
