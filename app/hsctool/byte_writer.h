// A file's bytes made in memory: little-endian numbers, and fields filled
// in once what they point at is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hsctool {

class ByteWriter {
public:
    void Put(std::uint8_t b) { bytes_.push_back(b); }
    void Put(const char (&text)[4]) {
        for (const char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
    }
    void PutLittle(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void SetLittle(std::size_t at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // A "rel." field: the distance from the field's own place to `to`.
    void SetRelative(std::size_t field, std::size_t to) { SetLittle(field, static_cast<std::uint32_t>(to - field), 4); }
    std::size_t Size() const { return bytes_.size(); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace hsctool
