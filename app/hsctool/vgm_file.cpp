/*
 * Builds a VGM file in memory from timed register writes. The header is first reserved as zeros,
 * the commands and the GD3 tag follow, and the header's fields are filled in last, when offsets
 * and counts are known. Times become absolute sample positions and a wait is the difference of
 * two, so rounding does not add up. That difference is unsigned: the writes must come in time
 * order, with neither a write nor the loop later than the length.
 */
#include "app/hsctool/vgm_file.h"

#include <algorithm>
#include <array>

#include "app/hsctool/byte_writer.h"
#include "formats/vgm_layout.h"

namespace hsctool {
namespace {

namespace vgm = formats::vgm;

// UTF-8 to UTF-16 code units; what is not UTF-8 becomes U+FFFD.
std::vector<std::uint16_t> Utf16(const std::string& text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, 0 for a byte that cannot start a character. C3 A9 has
        // length 2: 3 from the lead, then 3 << 6 | 0x29 = U+00E9.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Not longer than needed, no surrogates, at most U+10FFFF.
        constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
        // The least value per length refuses overlong forms: C0 80 decodes to 0, below the 0x80
        // that two bytes start from.
        valid = valid && c >= kLeast[static_cast<std::size_t>(length)] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!valid) {
            c = kReplacement;
            // Skips one byte, not the whole sequence, so a good character after a broken one
            // survives: E2 82 41 gives U+FFFD twice, then "A".
            i += 1;
        } else {
            i += static_cast<std::size_t>(length);
        }
        if (c >= 0x10000) {
            // A surrogate pair: U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
    return units;
}

// The 44100 Hz sample that time `t` falls in.
std::uint64_t VgmSampleAt(sim::Nanoseconds t) {
    // Multiplied before dividing, so the fraction is dropped just once: half a second is sample
    // 22050.
    return static_cast<std::uint64_t>(t) * vgm::kSampleRate / static_cast<std::uint64_t>(sim::kSecond);
}

// Splits a wait into as few bytes as its length allows; a wait of 0 writes nothing. 70000 samples
// become a full wait of 65535 and another of 4465.
void PutVgmWait(ByteWriter& out, std::uint64_t samples) {
    while (samples > 0) {
        if (samples <= vgm::kShortWaitMost) {
            // The short command counts from one: kShortWait itself waits 1 sample, hence the - 1.
            out.Put(static_cast<std::uint8_t>(vgm::kShortWait + samples - 1));
            return;
        }
        if (samples == vgm::kWait60thSamples || samples == vgm::kWait50thSamples) {
            out.Put(samples == vgm::kWait60thSamples ? vgm::kWait60th : vgm::kWait50th);
            return;
        }
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(samples, vgm::kWaitMost));
        out.Put(vgm::kWait);
        out.PutLittle(n, 2);
        samples -= n;
    }
}

}  // namespace

std::vector<std::uint8_t> VgmFile(const ChipWrites& chip, const VgmNames& names) {
    ByteWriter out;
    out.Put(vgm::kIdentText);
    while (out.Size() < vgm::kHeaderBytes) out.Put(0);
    std::uint64_t at = 0;  // samples so far
    auto waitUntil = [&](std::uint64_t sample) {
        PutVgmWait(out, sample - at);
        at = sample;
    };
    // 0 can mean "none yet" because the header comes before any command.
    std::size_t loopAt = 0;  // byte offset of the loop's first command; 0: none yet
    auto placeLoop = [&] {
        waitUntil(VgmSampleAt(*chip.loop));
        loopAt = out.Size();
    };
    for (const sim::Opl2::Write& w : chip.writes) {
        // The loop point goes ahead of the first write at or after its time, so a write at that
        // very moment is repeated with the loop. The wait is split there, which gives the loop
        // offset a command to point to.
        if (chip.loop && loopAt == 0 && w.time >= *chip.loop) placeLoop();
        waitUntil(VgmSampleAt(w.time));
        out.Put(vgm::kYm3812Write);
        out.Put(w.reg);
        out.Put(w.value);
    }
    // A loop point later than the last write is still placed, before the closing wait.
    if (chip.loop && loopAt == 0) placeLoop();
    const std::uint64_t total = VgmSampleAt(chip.length);
    waitUntil(total);
    out.Put(vgm::kEndOfData);

    const std::size_t gd3 = out.Size();
    out.Put(vgm::kGd3Ident);
    out.PutLittle(vgm::kGd3Version, 4);
    const std::size_t lengthField = out.Size();
    out.PutLittle(0, 4);
    // GD3 tells its strings apart by position alone. The null entries are the Japanese variants;
    // they still get their closing zero below, or the later names would move up.
    const std::array<const std::string*, vgm::kGd3Strings> strings = {
        &names.track, nullptr, &names.game, nullptr, &names.system, nullptr, &names.author, nullptr,
        &names.date,  &names.madeBy, &names.notes};
    for (const std::string* s : strings) {
        if (s != nullptr) {
            for (const std::uint16_t unit : Utf16(*s)) out.PutLittle(unit, 2);
        }
        out.PutLittle(0, 2);
    }
    // The length counts what follows the field, so its own 4 bytes come off.
    out.SetLittle(lengthField, static_cast<std::uint32_t>(out.Size() - lengthField - 4), 4);

    out.SetRelative(vgm::kEndOfFile, out.Size());
    out.SetLittle(vgm::kVersionField, vgm::kVersion, 4);
    out.SetRelative(vgm::kGd3Offset, gd3);
    out.SetLittle(vgm::kTotalSamples, static_cast<std::uint32_t>(total), 4);
    // Without a loop both fields keep the zeros of the reserved header. The loop's length is taken
    // from the same rounded positions as the waits, so it equals the sum of the waits written from
    // loopAt on.
    if (chip.loop) {
        out.SetRelative(vgm::kLoopOffset, loopAt);
        out.SetLittle(vgm::kLoopSamples, static_cast<std::uint32_t>(total - VgmSampleAt(*chip.loop)), 4);
    }
    out.SetRelative(vgm::kDataOffset, vgm::kHeaderBytes);
    out.SetLittle(vgm::kYm3812ClockField, vgm::kYm3812Clock, 4);
    return out.Take();
}

}  // namespace hsctool
