#include "tools/pack/stream_writer.h"

#include <cassert>

namespace pack {

void StreamWriter::Number(std::uint32_t number) {
    assert(number >= 2);
    // The bits below the leading 1, most significant first.
    for (int bit = NumberPairs(number) - 1; bit >= 0; --bit) Pair((number >> bit & 1) != 0, bit > 0);
}

void StreamWriter::Pair(bool data, bool more) {
    // The unpacker fetches a new control byte when it needs a pair and the
    // last one is used up: here, at the current end of the stream.
    if (pairsUsed_ == kPairsPerControlByte) {
        control_ = bytes_.size();
        bytes_.push_back(0);
        pairsUsed_ = 0;
    }
    const unsigned pair = (data ? 1u : 0u) | (more ? 2u : 0u);
    bytes_[control_] = static_cast<std::uint8_t>(bytes_[control_] | pair << (kBitsPerPair * pairsUsed_));
    ++pairsUsed_;
}

}  // namespace pack
