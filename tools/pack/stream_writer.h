// Writes a packed stream (platform/packed/unpack.h): numbers as control pairs in
// control bytes placed where the unpacker will fetch them, and plain bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pack/stream_format.h"

namespace pack {

class StreamWriter {
public:
    void Number(std::uint32_t number);
    void Byte(std::uint8_t byte) { bytes_.push_back(byte); }
    std::vector<std::uint8_t> Take() && { return std::move(bytes_); }

private:
    void Pair(bool data, bool more);

    std::vector<std::uint8_t> bytes_;
    std::size_t control_ = 0;
    int pairsUsed_ = kPairsPerControlByte;
};

}  // namespace pack
