/*
 * Reads a channel list into a bit set, and filters single register writes against such a set. The
 * filter keeps no state: its result depends only on the register, the value and the set passed in.
 */
#include "app/hsctool/channel_mute.h"

#include <charconv>

namespace hsctool {
namespace {

using Regs = formats::Opl2Registers;

// The drum bits of BDh that channels 6, 7 and 8 play in rhythm mode.
constexpr int kFirstDrumChannel = 6;
// Indexed by channel less kFirstDrumChannel, so the order of the entries matters.
constexpr std::uint8_t kDrums[] = {
    Regs::BassDrum().Mask(),
    static_cast<std::uint8_t>(Regs::SnareDrum().Mask() | Regs::HiHat().Mask()),
    static_cast<std::uint8_t>(Regs::TomTom().Mask() | Regs::TopCymbal().Mask()),
};

// The whole text has to be the number: an empty text, "3x" and "9" are all refused.
std::optional<int> Channel(std::string_view text) {
    int channel = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
    if (error != std::errc{} || end != text.data() + text.size() || channel < 0 || channel >= Regs::kChannels) {
        return std::nullopt;
    }
    return channel;
}

}  // namespace

std::optional<Channels> ParseChannels(std::string_view text) {
    Channels channels;
    // With <= a text that is empty or ends in a comma gets one more round with an empty item,
    // which Channel refuses; "0" alone ends after one, as `at` is then 2.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        const auto first = Channel(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : Channel(item.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        for (int c = *first; c <= *last; ++c) channels.set(static_cast<std::size_t>(c));
        at = comma + 1;
    }
    return channels;
}

std::uint8_t MutedWrite(std::uint8_t reg, std::uint8_t value, Channels muted) {
    if (reg >= Regs::Ch(Regs::kKeyBlock, 0) && reg <= Regs::LastCh(Regs::kKeyBlock)) {
        const int channel = reg - Regs::kKeyBlock;
        return muted.test(static_cast<std::size_t>(channel)) ? Regs::ChKeyOn(channel).Set(value, 0) : value;
    }
    if (reg != Regs::kRhythm) return value;
    // With channel 7 muted, 3Fh becomes 36h: its two drum bits go, the rhythm mode bit and the
    // other drums stay.
    for (int c = kFirstDrumChannel; c < Regs::kChannels; ++c) {
        if (muted.test(static_cast<std::size_t>(c))) {
            value = static_cast<std::uint8_t>(value & ~kDrums[c - kFirstDrumChannel]);
        }
    }
    return value;
}

}  // namespace hsctool
