#include "tools/pack/parse.h"

#include <algorithm>
#include <limits>

#include "tools/pack/stream_format.h"

namespace pack {

namespace {

// Each of `count` match lengths one longer (at most kMaxMatch) where its
// byte back equals `byte`, else 0; gives the longest. Written so that the
// compiler does it many lengths at a time: the parse spends its time here.
std::uint16_t Lengthen(std::uint16_t* __restrict lengths, const std::uint8_t* __restrict back, std::uint8_t byte,
                       int count) {
    std::uint16_t longest = 0;
    for (int k = 0; k < count; ++k) {
        const auto grown = static_cast<std::uint16_t>(lengths[k] + (lengths[k] < kMaxMatch ? 1 : 0));
        const auto same = static_cast<std::uint16_t>(-static_cast<std::uint16_t>(back[k] == byte));
        lengths[k] = static_cast<std::uint16_t>(grown & same);
        longest = std::max(longest, lengths[k]);
    }
    return longest;
}

}  // namespace

std::vector<Item> Parse(std::span<const std::uint8_t> data) {
    const std::size_t size = data.size();
    // From the end backwards: the fewest bits that spell data[i..] and the
    // first item of that spelling.
    std::vector<std::uint32_t> bitsToEnd(size + 1, 0);
    std::vector<Item> firstItem(size);
    // matchLength[offset]: how many bytes from the current position equal
    // those `offset` back, at most kMaxMatch; updated in place per position,
    // with the greatest of each block of offsets beside it.
    static_assert(kMaxMatch <= 0xFFFF);
    constexpr std::uint32_t kBlock = 64;
    constexpr std::uint32_t kBlocks = (kMaxOffset + kBlock) / kBlock;
    std::vector<std::uint16_t> matchLength(kBlocks * kBlock, 0);
    std::vector<std::uint16_t> blockLongest(kBlocks, 0);
    // The data back to front, so that the bytes `offset` back of a position
    // lie at rising addresses, as the update reads them.
    std::vector<std::uint8_t> reversed(data.rbegin(), data.rend());
    reversed.resize(size + kBlocks * kBlock, 0);

    for (std::size_t i = size; i-- > 0;) {
        const std::size_t left = size - i;
        std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
        // On equal cost the later candidate wins: the longer item, so fewer
        // items for the same size.
        const auto consider = [&](Item item, std::uint32_t bits) {
            bits += bitsToEnd[i + item.length];
            if (bits <= best) {
                best = bits;
                firstItem[i] = item;
            }
        };

        const auto longestRun = static_cast<std::uint32_t>(std::min<std::size_t>(kMaxLiteralRun, left));
        for (std::uint32_t count = 1; count <= longestRun; ++count) consider({count, 0}, LiteralRunBits(count));

        // Every offset's match length moves on by the byte at i (offsets past
        // the window or the start of the data are kept at 0).
        const auto window = static_cast<std::uint32_t>(std::min<std::size_t>(i, kMaxOffset));
        const std::uint8_t byte = data[i];
        const std::uint8_t* back = reversed.data() + (size - 1 - i);  // back[offset] = data[i - offset]
        for (std::uint32_t b = 0; b * kBlock <= window; ++b) {
            const std::uint32_t first = std::max<std::uint32_t>(b * kBlock, 1);
            const std::uint32_t last = std::min(b * kBlock + kBlock - 1, window);
            blockLongest[b] = Lengthen(matchLength.data() + first, back + first, byte, static_cast<int>(last - first + 1));
        }
        // An offset costs no fewer bits than a nearer one, so each length is
        // tried only at the nearest offset that reaches it.
        std::uint32_t reached = kMinMatch - 1;
        for (std::uint32_t b = 0; b * kBlock <= window; ++b) {
            if (blockLongest[b] <= reached) continue;
            const std::uint32_t last = std::min(b * kBlock + kBlock - 1, window);
            for (std::uint32_t offset = std::max<std::uint32_t>(b * kBlock, 1); offset <= last; ++offset) {
                while (reached < matchLength[offset]) {
                    ++reached;
                    consider({reached, offset}, MatchBits(reached, offset));
                }
            }
        }
        bitsToEnd[i] = best;
    }

    std::vector<Item> items;
    for (std::size_t i = 0; i < size; i += firstItem[i].length) items.push_back(firstItem[i]);
    return items;
}

}  // namespace pack
