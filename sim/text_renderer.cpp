#include "sim/text_renderer.h"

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

const std::uint8_t* TextRenderer::PatternsOf(std::uint8_t attribute,
                                             const std::array<Rgb, kTextColorCount>& colors) {
    std::uint8_t* p = patterns_[attribute].data();
    if (patternStamp_[attribute] == generation_) return p;
    patternStamp_[attribute] = generation_;
    const Rgb fg = colors[text::attr_foreground(attribute)];
    const Rgb bg = colors[text::attr_background(attribute)];
    for (int nibble = 0; nibble < kNibbles; ++nibble) {
        for (int i = 0; i < 4; ++i) {
            Put(p + nibble * kNibbleBytes + i * kPixelBytes, (nibble >> (3 - i) & 1) ? fg : bg);
        }
    }
    return p;
}

void TextRenderer::DrawLine(Frame& frame, int y, const LineState& state) {
    const LineUse& use = UseOf(y, state.page);
    if (Unchanged(y, use, state)) return;
    const auto& colors = *state.colors;
    if (colors != patternColors_) {
        patternColors_ = colors;
        ++generation_;
    }
    Drawn& d = drawn_[y];
    d = {true, use.rowVersion, colors, state.blinkShown, state.cursorColumn};

    const int line = y % text::kCellHeight;
    const std::uint8_t* cells = state.page.data() + y / text::kCellHeight * text::kRowBytes;
    auto* out = reinterpret_cast<std::uint8_t*>(frame.pixels.data()) +
                static_cast<std::size_t>(y) * Frame::kWidth * kPixelBytes;
    for (int x = 0; x < text::kColumns; ++x) {
        const std::uint8_t ch = cells[2 * x];
        const std::uint8_t glyph = GlyphRow(ch, line);
        const std::uint8_t* p = PatternsOf(Shown(cells[2 * x + 1], state.blinkShown), colors);
        std::uint8_t* at = out + x * text::kCellWidth * kPixelBytes;
        std::memcpy(at, p + (glyph >> 4) * kNibbleBytes, kNibbleBytes);
        std::memcpy(at + kNibbleBytes, p + (glyph & 0x0F) * kNibbleBytes, kNibbleBytes);
        // Ninth dot: the eighth again for line graphics, else the background
        // (pattern 0 is all background, pattern 1 ends in foreground).
        const bool ninthLit = text::repeats_eighth_column(ch) && (glyph & 1);
        std::memcpy(at + 2 * kNibbleBytes, p + (ninthLit ? kNibbleBytes + 3 * kPixelBytes : 0), kPixelBytes);
    }
    if (state.cursorColumn >= 0 && state.cursorColumn < text::kColumns) {
        const std::uint8_t attribute = cells[2 * state.cursorColumn + 1];
        const Rgb fg = colors[text::attr_foreground(attribute)];
        std::uint8_t* at = out + state.cursorColumn * text::kCellWidth * kPixelBytes;
        for (int i = 0; i < text::kGlyphWidth; ++i) Put(at + i * kPixelBytes, fg);
    }
}

}  // namespace sim
