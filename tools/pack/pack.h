// The packer of the built-in data: bytes to the packed stream of
// platform/packed/unpack.h, which platform::Unpack turns back into the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pack {

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> data);

// Whether `packed` unpacks to `original`: the tools check every stream they
// write before the build uses it.
bool UnpacksTo(std::span<const std::uint8_t> packed, std::span<const std::uint8_t> original);

}  // namespace pack
