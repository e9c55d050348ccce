/*
 * Turns two recordings of OPL2 register writes into sequences of real changes and finds where the
 * capture joins the simulated run. ReadOplLog parses a text log, SplitCapture divides a capture
 * into its opening dump and the writes after it, and ChangedWrites drops whatever leaves a
 * register file as it was. MatchCapture replays the simulated writes until the chip equals the
 * dump, then compares what follows pairwise. It reduces only the captured side itself, so its
 * simulated input must already have gone through ChangedWrites from a zeroed chip.
 */
#include "tests/dos/opl_sequence.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "formats/opl2_registers.h"

namespace dostest {
namespace {

using Regs = formats::Opl2Registers;
constexpr std::size_t kContext = 4;

// A time of 1.5 with register A0h and value 41h gives " 1.500000 s  A0=41", 18 characters, which
// fits the 27-column left side of MatchCapture's table.
std::string Describe(const RegisterWrite& write) {
    char text[48];
    std::snprintf(text, sizeof text, "%9.6f s  %02X=%02X", write.seconds, write.reg, write.value);
    return text;
}

// Times are left out because the two sequences come from different clocks.
bool Same(const RegisterWrite& a, const RegisterWrite& b) { return a.reg == b.reg && a.value == b.value; }

}  // namespace

bool IsSoundRegister(std::uint8_t reg) {
    if (reg == Regs::kTest || reg == Regs::kNoteSelect || reg == Regs::kRhythm) return true;
    for (const Regs::Register base :
         {Regs::kCharacteristic, Regs::kLevel, Regs::kAttackDecay, Regs::kSustainRelease, Regs::kWaveform}) {
        // Operator registers are tested offset by offset, not as a range, so an address between
        // them that belongs to no operator is rejected.
        for (int n = 0; n < Regs::kOperators; ++n) {
            if (reg == Regs::Op(base, Regs::OperatorOffset(n))) return true;
        }
    }
    for (const Regs::Register base : {Regs::kFrequencyLow, Regs::kKeyBlock, Regs::kFeedbackConnection}) {
        if (reg >= base && reg <= Regs::LastCh(base)) return true;
    }
    return false;
}

std::vector<RegisterWrite> ReadOplLog(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<RegisterWrite> writes;
    std::string line;
    while (std::getline(in, line)) {
        double seconds = 0;
        unsigned reg = 0;
        unsigned value = 0;
        // The range is checked before the narrowing casts below, which would otherwise turn 1A0
        // into A0. An empty line yields no fields and so throws too.
        if (std::sscanf(line.c_str(), "%lf %x %x", &seconds, &reg, &value) != 3 || reg > 0xFF || value > 0xFF) {
            throw std::runtime_error(path.string() + ": bad line: " + line);
        }
        writes.push_back({static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value), seconds});
    }
    return writes;
}

std::vector<RegisterWrite> ChangedWrites(const std::vector<RegisterWrite>& writes, RegisterFile& chip) {
    std::vector<RegisterWrite> changed;
    for (const auto& write : writes) {
        // On a zeroed chip, A0=00, A0=41, A0=41, A0=00 leaves only the second and fourth writes.
        // The caller's chip keeps the final state, so a later call can carry on from it.
        if (!IsSoundRegister(write.reg) || chip[write.reg] == write.value) continue;
        chip[write.reg] = write.value;
        changed.push_back(write);
    }
    return changed;
}

CaptureParts SplitCapture(const DroCapture& capture) {
    CaptureParts parts;
    std::set<int> seen;
    std::size_t i = 0;
    for (; i < capture.writes.size(); ++i) {
        const auto& write = capture.writes[i];
        // Bank and register form one key, so register 20h of bank 1 (120h) does not count as a
        // repeat of 20h in bank 0. The write that ends the dump is not consumed: `i` stays on it
        // and the next loop logs it.
        if (write.ms != 0 || !seen.insert(write.bank << 8 | write.reg).second) break;
        if (write.bank == 0 && IsSoundRegister(write.reg)) parts.dump[write.reg] = write.value;
    }
    for (; i < capture.writes.size(); ++i) {
        const auto& write = capture.writes[i];
        if (write.bank == 0) parts.logged.push_back({write.reg, write.value, write.ms / 1000.0});
    }
    return parts;
}

CaptureMatch MatchCapture(const std::vector<RegisterWrite>& simulated, const CaptureParts& capture, double until) {
    CaptureMatch match;
    RegisterFile chip{};
    std::size_t at = 0;
    // The first state that equals the dump wins. All 256 registers are compared and the dump holds
    // 0 outside the sound registers, so one simulated write of a nonzero value elsewhere would
    // prevent a match.
    for (; at < simulated.size(); ++at) {
        chip[simulated[at].reg] = simulated[at].value;
        if (chip == capture.dump) break;
    }
    if (at == simulated.size()) {
        match.detail = "the capture's register dump equals the simulated chip after none of its writes";
        return match;
    }
    match.dumpFound = true;
    match.dumpAt = at;

    // Starting from the dump makes logged writes that merely repeat a dumped value drop out, as
    // they do on the simulated side.
    RegisterFile captured = capture.dump;
    const std::vector<RegisterWrite> logged = ChangedWrites(capture.logged, captured);
    // The write at `at` is already part of the dump, so comparison starts one later: with `at` 10
    // and `end` 15, writes 11 to 14 are compared. The scan stops at the first write not before
    // `until`, which relies on times that do not decrease.
    std::size_t end = at + 1;
    while (end < simulated.size() && simulated[end].seconds < until) ++end;
    match.compared = end - (at + 1);
    while (match.equal < match.compared && match.equal < logged.size() &&
           Same(simulated[at + 1 + match.equal], logged[match.equal])) {
        ++match.equal;
    }
    if (match.equal == match.compared) return match;

    std::ostringstream detail;
    detail << "write " << match.equal << " of " << match.compared << " after the dump differs";
    if (match.equal >= logged.size()) detail << " (the capture ends after " << logged.size() << " writes)";
    detail << "\n  simulated                  captured\n";
    // Guards against unsigned wrap-around near the start: a difference at 10 shows rows 6 to 13,
    // one at 2 shows rows 0 to 5.
    const std::size_t from = match.equal > kContext ? match.equal - kContext : 0;
    for (std::size_t k = from; k < match.equal + kContext; ++k) {
        const std::string left = at + 1 + k < end ? Describe(simulated[at + 1 + k]) : "";
        const std::string right = k < logged.size() ? Describe(logged[k]) : "";
        detail << (k == match.equal ? "> " : "  ") << left << std::string(27 - std::min<std::size_t>(27, left.size()), ' ')
               << right << '\n';
    }
    match.detail = detail.str();
    return match;
}

}  // namespace dostest
