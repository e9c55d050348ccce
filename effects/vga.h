// The VGA as the colour effects program it: DAC, input status, video BIOS.
//
//   3C7h  write  DAC read index: entry the next three reads of 3C9h give
//   3C8h  write  DAC write index: entry the next three writes of 3C9h set
//   3C9h  r/w    DAC data: red, green, blue in turn; the entry changes on the
//                third write; then the index moves on by one
//                --xxxxxx  component, 0-63
//   3DAh  read   input status 1
//                -------x  display disabled: horizontal or vertical blanking
//                ----x---  vertical retrace
//
//   int 10h  AH=00h  set mode AL (03h: 80 x 25 colour text, default palette
//                    and cursor, cleared page)
//            AH=01h  cursor shape CH = start line, CL = end line
//                    --x-----  CH bit 5: cursor off
#pragma once

#include <cstdint>

namespace effects {

// One DAC entry, 6-bit components.
struct DacColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend constexpr bool operator==(DacColor, DacColor) = default;
};

static_assert(sizeof(DacColor) == 3, "a table of DacColor is a table of red, green, blue bytes");

inline constexpr int kDacEntries = 256;
inline constexpr std::uint8_t kMaxComponent = 63;

// Bits of input status 1 (3DAh).
enum InputStatus : std::uint8_t {
    kDisplayDisabled = 0x01,
    kVerticalRetrace = 0x08,
};

// Video BIOS functions (int 10h, AH).
enum class VideoFunction : std::uint8_t {
    SetMode = 0x00,
    SetCursorShape = 0x01,
};

enum class VideoMode : std::uint8_t {
    ColorText80x25 = 0x03,
};

// Cursor shapes (int 10h 01h, CX): start line high, end line low.
enum class CursorShape : std::uint16_t {
    Hidden = 0x2000,     // CH bit 5 set: no cursor
    Underline = 0x0607,  // lines 6-7 of the cell
};

constexpr std::uint16_t BiosAx(VideoFunction function, std::uint8_t al = 0) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(function) << 8 | al);
}

}  // namespace effects
