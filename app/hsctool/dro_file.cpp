/*
 * Encodes a list of timed register writes as a DRO byte stream in two passes. The first gives each
 * register used a small code; the second emits two-byte pairs, either code and value or a delay.
 * The pairs are built before the header because the header states their count and the total time.
 */
#include "app/hsctool/dro_file.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "app/hsctool/byte_writer.h"
#include "formats/dro_layout.h"

namespace hsctool {
namespace {

namespace dro = formats::dro;

}  // namespace

std::vector<std::uint8_t> DroFile(const ChipWrites& chip) {
    // The code map: the registers in the order they are first written;
    // the two delay codes follow it.
    std::vector<std::uint8_t> map;
    // Indexed by register; -1 marks one not yet seen.
    std::array<int, 256> codeOf;
    codeOf.fill(-1);
    for (const sim::Opl2::Write& w : chip.writes) {
        if (codeOf[w.reg] >= 0) continue;
        // Tested before the push, so the registers and the two delay codes together never exceed
        // kCodeMapMost.
        if (map.size() + 2 >= dro::kCodeMapMost) {
            throw std::runtime_error("DRO: more registers written than its code map holds");
        }
        codeOf[w.reg] = static_cast<int>(map.size());
        map.push_back(w.reg);
    }
    const auto shortDelay = static_cast<std::uint8_t>(map.size());
    const auto longDelay = static_cast<std::uint8_t>(map.size() + 1);

    ByteWriter pairs;
    std::uint32_t count = 0;
    std::uint64_t at = 0;  // milliseconds so far
    // Emits the delay from `at` to `ms`. The subtraction is unsigned, so times must never go
    // backwards. A delay byte holds one less than its count: a short wait of 5 ms is stored as 4,
    // and a wait of zero emits nothing.
    auto waitUntil = [&](std::uint64_t ms) {
        std::uint64_t left = ms - at;
        while (left > dro::kShortDelayMost) {
            // Limited to what one pair can hold; the loop takes the remainder. It ends only
            // because `left` is at least one long unit here.
            const auto units = std::min<std::uint64_t>(left / dro::kLongDelayUnit, dro::kLongDelayMost / dro::kLongDelayUnit);
            pairs.Put(longDelay);
            pairs.Put(static_cast<std::uint8_t>(units - 1));
            ++count;
            left -= units * dro::kLongDelayUnit;
        }
        if (left > 0) {
            pairs.Put(shortDelay);
            pairs.Put(static_cast<std::uint8_t>(left - 1));
            ++count;
        }
        at = ms;
    };
    // Rounds down from the absolute time, so errors do not add up: writes at 1.9 and 2.1 ms land
    // on 1 and 2, one millisecond apart.
    auto msAt = [](sim::Nanoseconds t) { return static_cast<std::uint64_t>(t / sim::kMillisecond); };
    for (const sim::Opl2::Write& w : chip.writes) {
        waitUntil(msAt(w.time));
        pairs.Put(static_cast<std::uint8_t>(codeOf[w.reg]));
        pairs.Put(w.value);
        ++count;
    }
    // Keeps the silence or ringing after the last write as a closing delay.
    waitUntil(msAt(chip.length));

    ByteWriter out;
    for (const char c : dro::kSignature) out.Put(static_cast<std::uint8_t>(c));
    out.PutLittle(dro::kVersionMajor, 2);
    out.PutLittle(dro::kVersionMinor, 2);
    // Counts pairs, delays included, and not bytes.
    out.PutLittle(count, 4);
    out.PutLittle(static_cast<std::uint32_t>(at), 4);
    out.Put(dro::kOpl2);
    out.Put(dro::kInterleaved);
    out.Put(dro::kUncompressed);
    out.Put(shortDelay);
    out.Put(longDelay);
    out.Put(static_cast<std::uint8_t>(map.size()));
    for (const std::uint8_t reg : map) out.Put(reg);
    std::vector<std::uint8_t> bytes = out.Take();
    const std::vector<std::uint8_t> data = pairs.Take();
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

}  // namespace hsctool
