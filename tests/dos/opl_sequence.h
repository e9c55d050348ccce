// OPL2 register writes as sequences to compare: the simulated PC's write log
// (intro --opl-log) and DOSBox's raw capture. Both are reduced to the writes
// that change a register of the chip, from a chip whose registers are all
// zero, as DOSBox's capture keeps only those.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dro_reader.h"

namespace dostest {

using test_support::DroCapture;
using test_support::DroWrite;
using test_support::ReadDro;

struct RegisterWrite {
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    double seconds = 0;  // the simulated PC's virtual time, or the capture's time
};

using RegisterFile = std::array<std::uint8_t, 256>;

// The registers that make the OPL2's sound: 01h, 08h, BDh, the operator
// registers (20h-F5h at the 18 operator offsets) and the channel registers
// (A0h-C8h). The timer registers 02h-04h are left out: DOSBox's capture
// does not record them and dumps whatever its cache holds for them.
bool IsSoundRegister(std::uint8_t reg);

// Reads a log of lines "SECONDS RR VV" (hexadecimal register and value).
std::vector<RegisterWrite> ReadOplLog(const std::filesystem::path& path);

// The writes to sound registers that change `chip`, which they update.
std::vector<RegisterWrite> ChangedWrites(const std::vector<RegisterWrite>& writes, RegisterFile& chip);

// DOSBox 0.74 opens a capture at the first key-on and begins it with a dump
// of its register cache: every register, at time 0, until one repeats or
// time moves on. Only bank 0 counts on an OPL2: the rest of the dump is
// uninitialised cache. The logged writes follow.
struct CaptureParts {
    RegisterFile dump{};                 // sound registers only, the rest 0
    std::vector<RegisterWrite> logged;   // bank 0, times in seconds
};
CaptureParts SplitCapture(const DroCapture& capture);

// How a capture compares with a simulated run's changed writes (`simulated`,
// from StartMusic on). The capture's dump must equal the simulated chip after
// some write (the music's set-up and first notes, folded into the dump), and
// its logged writes, reduced the same way, must then equal the simulated
// writes one by one up to `until` seconds.
struct CaptureMatch {
    bool dumpFound = false;
    std::size_t dumpAt = 0;       // index of the simulated write after which the chips agree
    std::size_t compared = 0;     // simulated writes after it that were compared
    std::size_t equal = 0;        // how many of them matched, in order
    std::string detail;           // where and how they part

    bool Equal() const { return dumpFound && equal == compared; }
};
CaptureMatch MatchCapture(const std::vector<RegisterWrite>& simulated, const CaptureParts& capture, double until);

}  // namespace dostest
