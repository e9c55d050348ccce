#include "sim/text_renderer.h"

#include <array>
#include <bit>
#include <cstring>

#include "sim/font8x16.h"

namespace sim {
namespace {

constexpr int kPixelBytes = 3;
static_assert(sizeof(Rgb) == kPixelBytes, "frames are packed RGB");

std::uint8_t GlyphRow(std::uint8_t ch, int line) { return kFont8x16[ch * kGlyphRows + line]; }

// The attribute as shown in the current blink phase: a blinking cell in its
// off phase shows its background in place of its foreground.
std::uint8_t Shown(std::uint8_t attribute, bool blinkShown) {
    const std::uint8_t background = text::attr_background(attribute);
    if (text::attr_blink(attribute) && !blinkShown) {
        return static_cast<std::uint8_t>(background << 4 | background);
    }
    return attribute & 0x7F;
}

static_assert(std::endian::native == std::endian::little, "cell images are built as little-endian words");

// An RGB pixel in the low three bytes of a word, in memory order.
std::uint64_t Pack(Rgb c) { return c.r | std::uint64_t{c.g} << 8 | std::uint64_t{c.b} << 16; }

// The 27 bytes of one cell's nine pixels on a scan line, held in registers
// (three words and the ninth pixel), so that a run of equal cells is stored
// without reading back what was just written.
struct CellImage {
    std::uint64_t w0 = 0, w1 = 0, w2 = 0;
    std::uint32_t ninth = 0;

    static CellImage Of(std::uint8_t glyph, bool ninthLit, std::uint64_t fg, std::uint64_t bg) {
        std::array<std::uint64_t, 8> p;
        for (int i = 0; i < 8; ++i) p[i] = (glyph << i & 0x80) ? fg : bg;
        return {p[0] | p[1] << 24 | p[2] << 48,
                p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56,
                p[5] >> 8 | p[6] << 16 | p[7] << 40,
                static_cast<std::uint32_t>(ninthLit ? fg : bg)};
    }
    // The ninth pixel is stored as a word whose fourth byte the next cell
    // overwrites, except in the last cell of a line.
    void StoreAt(std::uint8_t* at, bool lastInLine) const {
        std::memcpy(at, &w0, 8);
        std::memcpy(at + 8, &w1, 8);
        std::memcpy(at + 16, &w2, 8);
        if (lastInLine) {
            std::memcpy(at + 24, &ninth, 3);
        } else {
            std::memcpy(at + 24, &ninth, 4);
        }
    }
};

void Put(std::uint8_t* at, Rgb c) {
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
}

}  // namespace

TextRenderer::TextRenderer() { rowVersion_.fill(1); }

void TextRenderer::Invalidate() {
    for (Drawn& d : drawn_) d.valid = false;
}

const TextRenderer::LineUse& TextRenderer::UseOf(int y, std::span<const std::uint8_t> page) {
    const int row = y / text::kCellHeight;
    LineUse& use = use_[y];
    if (use.rowVersion == rowVersion_[row]) return use;
    use = {rowVersion_[row], 0, false};
    const int line = y % text::kCellHeight;
    const std::uint8_t* cells = page.data() + row * text::kRowBytes;
    for (int x = 0; x < text::kColumns; ++x) {
        const std::uint8_t ch = cells[2 * x];
        const std::uint8_t attribute = cells[2 * x + 1];
        const std::uint8_t glyph = GlyphRow(ch, line);
        use.colors |= static_cast<std::uint16_t>(1u << text::attr_background(attribute));
        if (glyph != 0) {
            use.colors |= static_cast<std::uint16_t>(1u << text::attr_foreground(attribute));
            if (text::attr_blink(attribute)) use.blinks = true;
        }
    }
    return use;
}

bool TextRenderer::Unchanged(int y, const LineUse& use, const LineState& state) const {
    const Drawn& d = drawn_[y];
    if (!d.valid || d.rowVersion != use.rowVersion || d.cursorColumn != state.cursorColumn) return false;
    if (use.blinks && d.blinkShown != state.blinkShown) return false;
    // The cursor takes its cell's foreground, which the row may not show otherwise.
    std::uint16_t colors = use.colors;
    if (state.cursorColumn >= 0) colors = 0xFFFF;
    for (int c = 0; c < kTextColorCount; ++c) {
        if ((colors >> c & 1) && d.colors[c] != (*state.colors)[c]) return false;
    }
    return true;
}

void TextRenderer::DrawLine(Frame& frame, int y, const LineState& state) {
    const LineUse& use = UseOf(y, state.page);
    if (Unchanged(y, use, state)) return;
    const auto& colors = *state.colors;
    drawn_[y] = {true, use.rowVersion, colors, state.blinkShown, state.cursorColumn};

    const int line = y % text::kCellHeight;
    const std::uint8_t* cells = state.page.data() + y / text::kCellHeight * text::kRowBytes;
    auto* out = reinterpret_cast<std::uint8_t*>(frame.pixels.data()) +
                static_cast<std::size_t>(y) * Frame::kWidth * kPixelBytes;
    constexpr int kCellBytes = text::kCellWidth * kPixelBytes;
    std::array<std::uint64_t, kTextColorCount> packed;
    for (int c = 0; c < kTextColorCount; ++c) packed[c] = Pack(colors[c]);
    std::uint32_t previous = ~0u;
    CellImage image;
    for (int x = 0; x < text::kColumns; ++x) {
        const std::uint8_t ch = cells[2 * x];
        const std::uint8_t glyph = GlyphRow(ch, line);
        const std::uint8_t attribute = Shown(cells[2 * x + 1], state.blinkShown);
        // Ninth dot: the eighth again for line graphics, else the background.
        const bool ninthLit = text::repeats_eighth_column(ch) && (glyph & 1);
        const std::uint32_t key = glyph | attribute << 8 | std::uint32_t{ninthLit} << 16;
        if (key != previous) {  // runs of equal cells (blanks, blocks) reuse the image
            previous = key;
            image = CellImage::Of(glyph, ninthLit, packed[text::attr_foreground(attribute)],
                                  packed[text::attr_background(attribute)]);
        }
        image.StoreAt(out + x * kCellBytes, x + 1 == text::kColumns);
    }
    if (state.cursorColumn >= 0 && state.cursorColumn < text::kColumns) {
        const std::uint8_t attribute = cells[2 * state.cursorColumn + 1];
        const Rgb fg = colors[text::attr_foreground(attribute)];
        std::uint8_t* at = out + state.cursorColumn * kCellBytes;
        for (int i = 0; i < text::kGlyphWidth; ++i) Put(at + i * kPixelBytes, fg);
    }
}

}  // namespace sim
