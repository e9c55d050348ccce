// The VGA as a program reaches it: the DAC, input status 1 and the text
// memory of mode 3.
//
// The DAC: 256 colour entries of three 6-bit components, reached through an
// index register and a data register that steps red, green, blue and then
// on to the next entry (ports in formats/io_ports.h).
//
//   3C7h write  xxxxxxxx  Read index: entry the next three reads of 3C9h give
//   3C7h read   ------xx  DAC state: 00b after a write index, 11b after a read index
//   3C8h write  xxxxxxxx  Write index: entry the next three writes of 3C9h set
//   3C8h read   xxxxxxxx  Write index
//   3C9h write  --xxxxxx  Data: red, green, blue in turn; the entry takes the
//                         colour on the third write, then the index steps on
//   3C9h read   --xxxxxx  Data: red, green, blue of the read entry in turn,
//                         then the index steps on
//
// Both index writes restart the red-green-blue sequence; indexes wrap from
// FFh to 00h.
//
//   3DAh read   input status 1
//               ----x---  Vertical retrace
//               -------x  Display disabled: horizontal or vertical blanking
//               xxxx-xx-  read as 0
//
// Text memory: 32 KiB at B800:0000, two bytes a cell.
//
//   +0  character (code page 437)
//   +1  attribute
//       x-------  Blink (blinking is enabled in mode 3)
//       -xxx----  Background colour 0-7
//       ----xxxx  Foreground colour 0-15
//
// Header-only and freestanding.
#pragma once

#include <cstdint>

#include "formats/byte_field.h"

namespace formats {

// One DAC entry, 6-bit components.
struct DacColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend constexpr bool operator==(DacColor, DacColor) = default;
};

static_assert(sizeof(DacColor) == 3, "a table of DacColor is a table of red, green, blue bytes");

inline constexpr int kDacEntries = 256;
inline constexpr int kDacComponents = 3;
inline constexpr std::uint8_t kMaxComponent = 63;

// A component as the data register takes and gives it.
constexpr ByteField DacComponent() { return {0, 0, 6}; }

// The DAC state (3C7h read).
enum DacState : std::uint8_t {
    kDacStateWrite = 0x00,
    kDacStateRead = 0x03,
};

// Bits of input status 1 (3DAh).
enum InputStatus : std::uint8_t {
    kDisplayDisabled = 0x01,
    kVerticalRetrace = 0x08,
};

// Text memory, segment B800h; offsets count bytes from its start.
inline constexpr std::uint16_t kTextSegment = 0xB800;
inline constexpr std::uint16_t kTextMemoryBytes = 0x8000;  // 32 KiB
inline constexpr int kTextCellBytes = 2;

// The fields of a text cell: byte 0 the character, byte 1 the attribute.
struct TextCell {
    static constexpr ByteField Character() { return {0, 0, 8}; }
    static constexpr ByteField Blink() { return {1, 7, 1}; }
    static constexpr ByteField Background() { return {1, 4, 3}; }
    static constexpr ByteField Foreground() { return {1, 0, 4}; }
};

}  // namespace formats
