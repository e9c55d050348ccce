#include "sim/text_renderer.h"

#include <array>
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

// An RGB pixel in the low three bytes of a word, in memory order.
std::uint32_t Pack(Rgb c) {
    const std::array<std::uint8_t, 4> bytes = {c.r, c.g, c.b, 0};
    std::uint32_t word;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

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
    std::array<std::uint32_t, kTextColorCount> packed;
    for (int c = 0; c < kTextColorCount; ++c) packed[c] = Pack(colors[c]);
    std::uint32_t previous = ~0u;
    for (int x = 0; x < text::kColumns; ++x) {
        const std::uint8_t ch = cells[2 * x];
        const std::uint8_t glyph = GlyphRow(ch, line);
        const std::uint8_t attribute = Shown(cells[2 * x + 1], state.blinkShown);
        // Ninth dot: the eighth again for line graphics, else the background.
        const bool ninthLit = text::repeats_eighth_column(ch) && (glyph & 1);
        const std::uint32_t key = glyph | attribute << 8 | std::uint32_t{ninthLit} << 16;
        std::uint8_t* at = out + x * kCellBytes;
        if (key == previous) {
            // Runs of equal cells (blanks, blocks) repeat the cell before.
            std::memcpy(at, at - kCellBytes, kCellBytes);
            continue;
        }
        previous = key;
        const std::uint32_t fg = packed[text::attr_foreground(attribute)];
        const std::uint32_t bg = packed[text::attr_background(attribute)];
        // Four-byte stores, each overlapping the next pixel, which the next
        // store writes; the last cell of a line ends with a three-byte one.
        for (int i = 0; i < text::kGlyphWidth; ++i) {
            const std::uint32_t c = (glyph << i & 0x80) ? fg : bg;
            std::memcpy(at + i * kPixelBytes, &c, sizeof c);
        }
        const std::uint32_t ninth = ninthLit ? fg : bg;
        std::memcpy(at + text::kGlyphWidth * kPixelBytes, &ninth, x + 1 < text::kColumns ? 4 : kPixelBytes);
    }
    if (state.cursorColumn >= 0 && state.cursorColumn < text::kColumns) {
        const std::uint8_t attribute = cells[2 * state.cursorColumn + 1];
        const Rgb fg = colors[text::attr_foreground(attribute)];
        std::uint8_t* at = out + state.cursorColumn * kCellBytes;
        for (int i = 0; i < text::kGlyphWidth; ++i) Put(at + i * kPixelBytes, fg);
    }
}

}  // namespace sim
