/*
 * Packs bytes into a stream and unpacks streams with every index checked. Pack writes the items
 * Parse chose, in order, and closes with an end mark. UnpackChecked runs the platform's unpacker
 * over adapters that throw a StreamFault on a bad index, and turns the throw into an error result;
 * UnpacksTo uses it to compare a stream with its source.
 */
#include "tools/pack/pack.h"

#include <algorithm>

#include "platform/packed/unpack.h"
#include "tools/pack/parse.h"
#include "tools/pack/stream_writer.h"

namespace pack {
namespace {

// The order is fixed: header, high part of the offset, low byte. Length 2 at offset 511 gives the
// numbers 3 and 3, then the byte 255; offset 512 gives 3 and 4, then 0.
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
        // Items hold no position, so `at` has to advance over matches too, or the next literal run
        // would copy the wrong bytes.
        at += item.length;
    }
    // The length is only a filler, but it must be at least 2: length 1 would make the header 1,
    // below the least number a stream can hold. Empty input packs to this mark alone, the bytes
    // 01h 00h.
    WriteMatch(stream, kMinMatch, kEndOffset);
    return std::move(stream).Take();
}

namespace {

// What UnpackChecked's adapters throw: where and why.
struct StreamFault {
    std::size_t at;
    const char* what;
};

struct CheckedInput {
    std::span<const std::uint8_t> file;
    std::uint8_t operator[](unsigned at) const {
        if (at >= file.size()) throw StreamFault{file.size(), "the stream runs past the end of the file"};
        return file[at];
    }
};

// Its faults are placed at the stream's start (the unpacker keeps its
// position to itself).
struct CheckedOutput {
    std::vector<std::uint8_t>& bytes;
    std::size_t limit;
    std::size_t stream;
    std::uint8_t operator[](unsigned at) const {
        if (at >= bytes.size()) throw StreamFault{stream, "a match reaches back before the start of the output"};
        return bytes[at];
    }
    void Put(unsigned at, std::uint8_t byte) const {
        if (at >= limit) throw StreamFault{stream, "the stream unpacks to more bytes than it may"};
        // Bytes must be put in rising order, since resizing to `at + 1` would drop whatever lay
        // beyond.
        bytes.resize(at + 1);
        bytes[at] = byte;
    }
};

}  // namespace

CheckedUnpack UnpackChecked(std::span<const std::uint8_t> file, std::size_t from, std::size_t limit) {
    CheckedUnpack result;
    const CheckedInput input{file};
    CheckedOutput output{result.bytes, limit, from};
    try {
        result.end = platform::UnpackStream(input, static_cast<unsigned>(from), output).read;
    } catch (const StreamFault& fault) {
        result.error = fault.what;
        result.end = fault.at;
        // Output from before the fault is dropped, so `bytes` is filled only when `error` is
        // empty.
        result.bytes.clear();
    }
    return result;
}

bool UnpacksTo(std::span<const std::uint8_t> packed, std::span<const std::uint8_t> original) {
    // With the original's size as the limit, longer output is already an error; the test of `end`
    // refuses bytes left over after the end mark.
    const CheckedUnpack unpacked = UnpackChecked(packed, 0, original.size());
    return unpacked.error.empty() && unpacked.end == packed.size() &&
           std::equal(original.begin(), original.end(), unpacked.bytes.begin(), unpacked.bytes.end());
}

}  // namespace pack
