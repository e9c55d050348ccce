#include "text_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "font8x16.h"

namespace sim {
namespace {

constexpr int kPixelBytes = 3;
// A cell's look is sought among this many of its line's latest looks.
constexpr int kRecentLooks = 4;
static_assert(sizeof(Rgb) == kPixelBytes, "frames are packed RGB");

std::uint8_t GlyphRow(std::uint8_t ch, int line) { return kFont8x16[ch * kGlyphRows + line]; }

// The attribute as shown in the current blink phase: a blinking cell in its
// off phase shows its background in place of its foreground.
std::uint8_t Shown(std::uint8_t attribute, bool blinkShown) {
    const std::uint8_t background = text::AttrBackground(attribute);
    if (text::AttrBlink(attribute) && !blinkShown) {
        return static_cast<std::uint8_t>(background << 4 | background);
    }
    return attribute & 0x7F;
}

static_assert(std::endian::native == std::endian::little, "cell images are built as little-endian words");

// An RGB pixel in the low three bytes of a word, in memory order.
std::uint64_t Pack(Rgb c) { return c.r | std::uint64_t{c.g} << 8 | std::uint64_t{c.b} << 16; }

// Sixteen bytes moved at once (a vector register).
using Bytes16 = std::uint64_t __attribute__((vector_size(16)));

// One cell's nine pixels on a scan line (27 bytes) and five spare bytes, held
// in two vector registers so that a cell is two 16-byte stores; the next cell
// overwrites the spare bytes, and the last cell of a line is stored without.
struct CellImage {
    static constexpr std::size_t kBytes = text::kCellWidth * kPixelBytes;
    Bytes16 low, high;

    static CellImage Of(std::uint8_t glyph, bool ninthLit, std::uint64_t fg, std::uint64_t bg) {
        std::array<std::uint64_t, 8> p;
        for (int i = 0; i < 8; ++i) p[i] = (glyph << i & 0x80) ? fg : bg;
        return {Bytes16{p[0] | p[1] << 24 | p[2] << 48, p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56},
                Bytes16{p[5] >> 8 | p[6] << 16 | p[7] << 40, ninthLit ? fg : bg}};
    }
    void StoreAt(std::uint8_t* at) const {
        std::memcpy(at, &low, sizeof low);
        std::memcpy(at + sizeof low, &high, sizeof high);
    }
    void StoreLastAt(std::uint8_t* at) const {
        std::memcpy(at, &low, sizeof low);
        std::memcpy(at + sizeof low, &high, kBytes - sizeof low);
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
    use.rowVersion = rowVersion_[row];
    use.colors = 0;
    use.blinks = false;
    use.lookCount = 0;
    use.runCount = 0;
    const int line = y % text::kCellHeight;
    const std::uint8_t* cells = page.data() + row * text::kRowBytes;
    for (int x = 0; x < text::kColumns; ++x) {
        const std::uint8_t ch = cells[2 * x];
        const std::uint8_t attribute = cells[2 * x + 1];
        const std::uint8_t glyph = GlyphRow(ch, line);
        use.colors |= static_cast<std::uint16_t>(1u << text::AttrBackground(attribute));
        if (glyph != 0) {
            use.colors |= static_cast<std::uint16_t>(1u << text::AttrForeground(attribute));
            if (text::AttrBlink(attribute)) use.blinks = true;
        }
        // Ninth dot: the eighth again for line graphics, else the background.
        const Look look{glyph, attribute, text::RepeatsEighthColumn(ch) && (glyph & 1)};
        if (use.runCount > 0 && use.looks[use.runs[use.runCount - 1].look].SameAs(look)) {
            ++use.runs[use.runCount - 1].count;
            continue;
        }
        // Looks repeat nearby (strokes and gaps of block letters); a look seen
        // longer ago is taken again, which keeps this linear.
        const int oldest = std::max(0, use.lookCount - kRecentLooks);
        int index = use.lookCount - 1;
        while (index >= oldest && !use.looks[index].SameAs(look)) --index;
        if (index < oldest) {
            index = use.lookCount;
            use.looks[use.lookCount++] = look;
        } else {
            use.looks[index].again = true;
        }
        use.runs[use.runCount++] = {1, static_cast<std::uint8_t>(index)};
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
    ++frame.lineDraws[static_cast<std::size_t>(y)];

    const std::uint8_t* cells = state.page.data() + y / text::kCellHeight * text::kRowBytes;
    auto* out = reinterpret_cast<std::uint8_t*>(frame.pixels.data()) +
                static_cast<std::size_t>(y) * Frame::kWidth * kPixelBytes;
    constexpr int kCellBytes = text::kCellWidth * kPixelBytes;
    std::array<std::uint64_t, kTextColorCount> packed;
    for (int c = 0; c < kTextColorCount; ++c) packed[c] = Pack(colors[c]);
    // Each look's image is made once, at its first run (looks are numbered
    // in the order they first appear); runs of it (blanks, blocks) store it
    // over and over.
    std::array<CellImage, text::kColumns> images;
    int made = 0;
    std::uint8_t* at = out;
    const int runCount = use.runCount;
    for (int r = 0; r < runCount; ++r) {
        const Run run = use.runs[r];  // a copy: the stores below may alias it
        CellImage image;
        if (run.look == made) {
            const Look look = use.looks[made];
            const std::uint8_t attribute = Shown(look.attribute, state.blinkShown);
            image = CellImage::Of(look.glyph, look.ninthLit, packed[text::AttrForeground(attribute)],
                                  packed[text::AttrBackground(attribute)]);
            if (look.again) images[made] = image;
            ++made;
        } else {
            image = images[run.look];
        }
        const bool lastRun = r + 1 == runCount;
        const int spilling = lastRun ? run.count - 1 : run.count;
        for (int i = 0; i < spilling; ++i, at += kCellBytes) image.StoreAt(at);
        if (lastRun) image.StoreLastAt(at);
    }
    if (state.cursorColumn >= 0 && state.cursorColumn < text::kColumns) {
        const std::uint8_t attribute = cells[2 * state.cursorColumn + 1];
        const Rgb fg = colors[text::AttrForeground(attribute)];
        std::uint8_t* at = out + state.cursorColumn * kCellBytes;
        for (int i = 0; i < text::kGlyphWidth; ++i) Put(at + i * kPixelBytes, fg);
    }
}

}  // namespace sim
