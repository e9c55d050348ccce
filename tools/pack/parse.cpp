#include "tools/pack/parse.h"

#include <algorithm>
#include <limits>

#include "tools/pack/stream_format.h"

namespace pack {

std::vector<Item> Parse(std::span<const std::uint8_t> data) {
    const std::size_t size = data.size();
    // From the end backwards: the fewest bits that spell data[i..] and the
    // first item of that spelling.
    std::vector<std::uint32_t> bitsToEnd(size + 1, 0);
    std::vector<Item> firstItem(size);
    // matchLength[offset]: how many bytes from the current position equal
    // those `offset` back, at most kMaxMatch; updated in place per position.
    static_assert(kMaxMatch <= 0xFFFF);
    std::vector<std::uint16_t> matchLength(kMaxOffset + 1, 0);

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

        // An offset costs no fewer bits than a nearer one, so each length is
        // tried only at the nearest offset that reaches it.
        std::uint32_t reached = kMinMatch - 1;
        const auto window = static_cast<std::uint32_t>(std::min<std::size_t>(i, kMaxOffset));
        for (std::uint32_t offset = 1; offset <= window; ++offset) {
            std::uint16_t& length = matchLength[offset];
            length = data[i] == data[i - offset]
                         ? static_cast<std::uint16_t>(std::min<std::uint32_t>(length + 1u, kMaxMatch))
                         : std::uint16_t{0};
            while (reached < length) {
                ++reached;
                consider({reached, offset}, MatchBits(reached, offset));
            }
        }
        bitsToEnd[i] = best;
    }

    std::vector<Item> items;
    for (std::size_t i = 0; i < size; i += firstItem[i].length) items.push_back(firstItem[i]);
    return items;
}

}  // namespace pack
