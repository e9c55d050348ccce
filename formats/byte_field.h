// A bit field of one byte of a byte array: an OPL2 register, a byte of a
// module's instrument record or pattern cell. Header-only and freestanding.
#pragma once

#include <cstdint>
#include <span>

namespace formats {

// `width` bits from bit `firstBit` up of byte `index`.
struct ByteField {
    std::uint8_t index = 0;
    std::uint8_t firstBit = 0;
    std::uint8_t width = 0;

    // The greatest value the field holds, and the field's bits in its byte.
    [[gnu::always_inline]] constexpr std::uint8_t Max() const { return static_cast<std::uint8_t>((1u << width) - 1); }
    [[gnu::always_inline]] constexpr std::uint8_t Mask() const { return static_cast<std::uint8_t>(Max() << firstBit); }

    // The field's value in `byte`.
    [[gnu::always_inline]] constexpr std::uint8_t Get(std::uint8_t byte) const {
        return static_cast<std::uint8_t>(byte >> firstBit & Max());
    }
    // `value`, cut to the field's width, in place; the other bits 0.
    [[gnu::always_inline]] constexpr std::uint8_t Bits(unsigned value) const {
        return static_cast<std::uint8_t>((value & Max()) << firstBit);
    }
    // `byte` with the field set to `value`.
    [[gnu::always_inline]] constexpr std::uint8_t Set(std::uint8_t byte, unsigned value) const {
        return static_cast<std::uint8_t>((byte & ~Mask()) | Bits(value));
    }
};

// The field's value in a byte array.
[[gnu::always_inline]] constexpr std::uint8_t Extract(std::span<const std::uint8_t> bytes, ByteField field) {
    return field.Get(bytes[field.index]);
}

}  // namespace formats
