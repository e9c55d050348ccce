// The text renderer against a dot-by-dot model of mode 3: glyph rows, the
// ninth dot, blink, cursor, for rows of runs, repeated looks and single cells.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "sim/vga/vga.h"

namespace {

using sim::Frame;
using sim::Rgb;
using sim::TextRenderer;
namespace text = sim::text;

using Page = std::array<std::uint8_t, text::kPageBytes>;
using Colors = std::array<Rgb, TextRenderer::kTextColorCount>;

// Red steps by 16 per entry, so all sixteen colours differ, and the shift sets the cases' palettes
// apart. Green stays at 135 or more, so no entry can be mistaken for the {1, 2, 3} that Drawing
// fills its frame with.
Colors TestColors(std::uint8_t shift) {
    Colors c;
    for (int i = 0; i < 16; ++i) {
        c[i] = {static_cast<std::uint8_t>(i * 16 + shift), static_cast<std::uint8_t>(255 - i * 8),
                static_cast<std::uint8_t>(i * 5 + 1)};
    }
    return c;
}

// What dot x of scan line y shows, worked out on its own.
Rgb ModelDot(const Page& page, const Colors& colors, bool blinkShown, int cursorColumn, int x, int y) {
    const int column = x / text::kCellWidth;
    const int dot = x % text::kCellWidth;
    const std::uint8_t ch = page[(y / 16 * 80 + column) * 2];
    const std::uint8_t attribute = page[(y / 16 * 80 + column) * 2 + 1];
    const Rgb fg = colors[attribute & 0x0F];
    // Three bits only: bit 7 of the attribute is the blink flag, so 0x9C gives background 1 and
    // foreground 12.
    const Rgb bg = colors[attribute >> 4 & 0x07];
    // The cursor covers eight dots whatever the glyph or blink phase; the ninth dot falls through
    // to the glyph rules below. A cursor column of -1 matches no cell, which means no cursor.
    if (column == cursorColumn && dot < 8) return fg;
    const std::uint8_t glyph = sim::kFont8x16[ch * 16 + y % 16];
    // Bit 7 of the glyph row is the leftmost dot. The ninth dot repeats bit 0 for characters C0h
    // to DFh and is background for the others.
    const bool lit = dot < 8 ? (glyph >> (7 - dot) & 1) : (ch >= 0xC0 && ch <= 0xDF && (glyph & 1));
    const bool blinkedOff = (attribute & 0x80) && !blinkShown;
    return lit && !blinkedOff ? fg : bg;
}

// A page of runs of a few looks (block strokes, gaps, line characters,
// blinking cells) mixed with single cells of all kinds.
Page MixedPage(unsigned seed) {
    constexpr std::array<std::array<std::uint8_t, 2>, 6> kLooks{
        {{0xDB, 0x07}, {' ', 0x07}, {0xC4, 0x1E}, {0xDF, 0x9C}, {'A', 0x2F}, {0xB1, 0x70}}};
    // The standard fixes the sequence of mt19937, and plain remainders are used on it, so a seed
    // that fails gives the same page again anywhere.
    std::mt19937 random(seed);
    Page page{};
    // No step in the loop header: a single cell advances the count by one, a run by its own
    // length.
    for (int cell = 0; cell < text::kColumns * text::kRows;) {
        if (random() % 3 == 0) {
            page[2 * cell] = static_cast<std::uint8_t>(random());
            page[2 * cell + 1] = static_cast<std::uint8_t>(random());
            ++cell;
            continue;
        }
        const auto& look = kLooks[random() % kLooks.size()];
        // Runs are 1 to 7 cells long and are counted over the whole page, so one may carry on from
        // column 79 into the next row. The second condition cuts the last run at the page's end.
        for (int n = 1 + static_cast<int>(random() % 7); n > 0 && cell < text::kColumns * text::kRows; --n, ++cell) {
            page[2 * cell] = look[0];
            page[2 * cell + 1] = look[1];
        }
    }
    return page;
}

// A frame prefilled with a colour outside the test palettes, so untouched dots can be told apart,
// and one renderer kept across the Line calls, so that anything it remembers from earlier lines is
// tested too.
struct Drawing {
    Frame frame;
    TextRenderer renderer;

    Drawing() {
        for (Rgb& p : frame.pixels) p = {1, 2, 3};
    }
    void Line(const Page& page, const Colors& colors, bool blinkShown, int cursorColumn, int y) {
        renderer.DrawLine(frame, y, {page, &colors, blinkShown, cursorColumn});
    }
};

// A failed ASSERT leaves only this function, so each bad line reports its first wrong dot and the
// caller goes on to the next line.
void ExpectLineAsModel(const Frame& f, const Page& page, const Colors& colors, bool blinkShown, int cursorColumn,
                       int y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
        ASSERT_EQ(f.At(x, y), ModelDot(page, colors, blinkShown, cursorColumn, x, y)) << "x " << x << " y " << y;
    }
}

TEST(TextRenderer, EveryLineIsDrawnAsTheModelHasIt) {
    struct Case {
        unsigned seed;
        bool blinkShown;
        int cursorColumn;
    };
    // Both blink phases, with no cursor, with one in the first and last columns, and with one in
    // mid-row.
    const Case cases[] = {{1, true, -1}, {2, false, -1}, {3, true, 0}, {4, false, 79}, {5, true, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const Page page = MixedPage(c.seed);
        const Colors colors = TestColors(static_cast<std::uint8_t>(c.seed));
        Drawing d;
        for (int y = 0; y < Frame::kHeight; ++y) d.Line(page, colors, c.blinkShown, c.cursorColumn, y);
        // Compared only after the whole frame is drawn, so a line that spoils an earlier one is
        // caught as well.
        for (int y = 0; y < Frame::kHeight; ++y) ExpectLineAsModel(d.frame, page, colors, c.blinkShown, c.cursorColumn, y);
    }
}

TEST(TextRenderer, ALineLeavesTheLinesAroundIt) {
    Page page{};
    for (int i = 0; i < text::kPageBytes; i += 2) {
        page[i] = 0xDB;  // one run across every row, lit in all nine dots
        page[i + 1] = 0x0F;
    }
    const Colors colors = TestColors(0);
    // The first line, the second scan line of text row 1 (17 = 16 + 1), and the last line, where a
    // write past the row would leave the frame.
    for (const int y : {0, 17, Frame::kHeight - 1}) {
        Drawing d;
        d.Line(page, colors, true, -1, y);
        for (int other = 0; other < Frame::kHeight; ++other) {
            if (other == y) {
                ExpectLineAsModel(d.frame, page, colors, true, -1, y);
                continue;
            }
            for (int x = 0; x < Frame::kWidth; ++x) ASSERT_EQ(d.frame.At(x, other), (Rgb{1, 2, 3})) << x << ' ' << other;
        }
    }
}

TEST(TextRenderer, ARowChangedIsDrawnFromItsNewCellsAndColours) {
    Page page = MixedPage(7);
    Colors colors = TestColors(0);
    Drawing d;
    for (int y = 0; y < Frame::kHeight; ++y) d.Line(page, colors, true, -1, y);
    // New cells in row 3, a new colour for every row, the other blink phase.
    for (int i = 3 * 160; i < 4 * 160; i += 2) page[i] = static_cast<std::uint8_t>(0xC0 + i % 32);
    // The cells were edited in place, so the renderer is told which row to take afresh. The
    // colours and the blink phase change without such a call and must be picked up from the
    // arguments of Line.
    d.renderer.RowChanged(3);
    // The same Colors object is altered, so its address is no sign that anything changed.
    colors[7] = {9, 9, 9};
    colors[0] = {200, 100, 50};
    for (int y = 0; y < Frame::kHeight; ++y) d.Line(page, colors, false, -1, y);
    for (int y = 0; y < Frame::kHeight; ++y) ExpectLineAsModel(d.frame, page, colors, false, -1, y);
}

}  // namespace
