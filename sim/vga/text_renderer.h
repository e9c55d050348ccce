// Draws mode-3 scan lines: 80 cells of 9 dots from the 8 x 16 glyphs, each
// cell's foreground and background through the 16 text colours as they
// stand for that line. A line whose inputs are those it was last drawn with
// (the same text row, the same colours where the row uses them, the same
// blink and cursor state) is left as it is in the frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sim/frame.h"
#include "text_mode.h"

namespace sim {

class TextRenderer {
public:
    static constexpr int kTextColorCount = 16;

    // Everything a scan line shows.
    struct LineState {
        std::span<const std::uint8_t> page;          // the text page, 4000 bytes
        const std::array<Rgb, kTextColorCount>* colors = nullptr;
        bool blinkShown = true;                      // blinking characters in their on phase
        int cursorColumn = -1;                       // cursor drawn on this line; -1: none
    };

    TextRenderer();

    // The row's contents changed (any byte of its 160).
    void RowChanged(int row) { ++rowVersion_[row]; }
    // Forget what every line shows: all are drawn at their next turn.
    void Invalidate();

    void DrawLine(Frame& frame, int y, const LineState& state);

private:
    // How a cell looks on a scan line but for the colours.
    struct Look {
        std::uint8_t glyph = 0;      // its glyph row
        std::uint8_t attribute = 0;
        bool ninthLit = false;       // ninth dot in the foreground
        bool again = false;          // more than one run has this look
        constexpr bool SameAs(Look other) const {
            return glyph == other.glyph && attribute == other.attribute && ninthLit == other.ninthLit;
        }
    };
    // Neighbouring cells of a line with the same look.
    struct Run {
        std::uint8_t count = 0;
        std::uint8_t look = 0;       // index into LineUse::looks
    };
    // What a row shows on one of its scan lines, but for the colours.
    struct LineUse {
        std::uint32_t rowVersion = 0;
        std::uint16_t colors = 0;   // text colours seen (foreground or background)
        bool blinks = false;        // a blinking cell shows foreground here
        int lookCount = 0;
        int runCount = 0;
        std::array<Look, text::kColumns> looks{};  // in the order runs first use them
        std::array<Run, text::kColumns> runs{};    // left to right
    };
    // What a scan line was last drawn with.
    struct Drawn {
        bool valid = false;
        std::uint32_t rowVersion = 0;
        std::array<Rgb, kTextColorCount> colors{};
        bool blinkShown = true;
        int cursorColumn = -1;
    };

    const LineUse& UseOf(int y, std::span<const std::uint8_t> page);
    bool Unchanged(int y, const LineUse& use, const LineState& state) const;

    std::array<std::uint32_t, text::kRows> rowVersion_{};
    std::array<LineUse, Frame::kHeight> use_{};
    std::array<Drawn, Frame::kHeight> drawn_{};
};

}  // namespace sim
