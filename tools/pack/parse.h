// The packer's parse: the cheapest sequence of literal runs and matches that
// spells the input, by exact bit cost (stream_format.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pack {

// A literal run (offset 0) or a match of `length` bytes `offset` back.
struct Item {
    std::uint32_t length;
    std::uint32_t offset;

    friend bool operator==(const Item&, const Item&) = default;
};

// Optimal within the packer's limits: a shortest path over the input
// positions, where each step is a literal run or a match from that position.
std::vector<Item> Parse(std::span<const std::uint8_t> data);

}  // namespace pack
