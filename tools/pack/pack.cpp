#include "tools/pack/pack.h"

#include <algorithm>

#include "platform/packed/unpack.h"
#include "tools/pack/parse.h"
#include "tools/pack/stream_writer.h"

namespace pack {
namespace {

void WriteMatch(StreamWriter& stream, std::uint32_t length, std::uint32_t offset) {
    stream.Number(MatchHeader(length));
    stream.Number(OffsetNumber(offset));
    stream.Byte(OffsetByte(offset));
}

}  // namespace

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> data) {
    StreamWriter stream;
    std::size_t at = 0;
    for (const Item& item : Parse(data)) {
        if (item.offset == 0) {
            stream.Number(LiteralHeader(item.length));
            for (const std::uint8_t byte : data.subspan(at, item.length)) stream.Byte(byte);
        } else {
            WriteMatch(stream, item.length, item.offset);
        }
        at += item.length;
    }
    WriteMatch(stream, kMinMatch, kEndOffset);
    return std::move(stream).Take();
}

bool UnpacksTo(std::span<const std::uint8_t> packed, std::span<const std::uint8_t> original) {
    // Room past the end, so that a stream that runs long shows as a
    // difference rather than as a write out of bounds.
    std::vector<std::uint8_t> out(original.size() + kMaxMatch + kMaxLiteralRun, 0);
    platform::Unpack(packed.data(), out.data());
    return std::equal(original.begin(), original.end(), out.begin()) &&
           std::all_of(out.begin() + static_cast<std::ptrdiff_t>(original.size()), out.end(),
                       [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace pack
