// The packer of the built-in data: bytes to the packed stream of
// platform/packed/unpack.h, which platform::Unpack turns back into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pack {

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> data);

// Whether `packed` unpacks to `original`: the tools check every stream they
// write before the build uses it.
bool UnpacksTo(std::span<const std::uint8_t> packed, std::span<const std::uint8_t> original);

// A stream of a file that may be damaged, unpacked with every index checked.
struct CheckedUnpack {
    std::vector<std::uint8_t> bytes;
    std::size_t end = 0;  // the position after the stream's end mark
    std::string error;    // empty: a whole stream; else what is wrong, at `end`
};
// Unpacks the stream at `from` in `file`, into at most `limit` bytes.
CheckedUnpack UnpackChecked(std::span<const std::uint8_t> file, std::size_t from, std::size_t limit);

}  // namespace pack
