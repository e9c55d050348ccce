/*
 * Finds the cells of a title picture that the raster bars can never light. Each cell's character
 * is looked up in the simulated VGA's font, and the scan lines its glyph draws on are compared
 * with the range the bars light. A cell that draws only outside that range is a fault of its own;
 * a picture with nothing lit and no such cell gets a single fault for being empty.
 */
#include "tools/release/picture_check.h"

#include <string>

#include "effects/raster_bars.h"
#include "formats/release_layout.h"
#include "sim/vga/font8x16.h"

namespace release {
namespace {

using Bars = effects::RasterBarsEffect;
namespace layout = formats::release;

struct Lines {
    int first = -1;  // -1: the glyph draws nothing
    int last = -1;
};

// The scan lines a cell's glyph draws on, from the font the simulated VGA
// shows.
Lines DrawnLines(std::uint8_t code, int row) {
    Lines lines;
    for (int g = 0; g < sim::kGlyphRows; ++g) {
        if (sim::kFont8x16[code * sim::kGlyphRows + g] == 0) continue;
        const int line = (row - 1) * sim::kGlyphRows + g;
        if (lines.first < 0) lines.first = line;
        lines.last = line;
    }
    return lines;
}

bool Lit(std::uint8_t code, int row) {
    // One drawn line inside the lit range is enough; a glyph partly cut off at the edge passes.
    for (int g = 0; g < sim::kGlyphRows; ++g) {
        const int line = (row - 1) * sim::kGlyphRows + g;
        if (sim::kFont8x16[code * sim::kGlyphRows + g] != 0 && line >= Bars::kFirstLitLine &&
            line <= Bars::kLastLitLine) {
            return true;
        }
    }
    return false;
}

std::string N(int n) { return std::to_string(n); }

}  // namespace

std::vector<picture::Diagnostic> CheckPictureCells(std::span<const std::uint8_t> block) {
    std::vector<picture::Diagnostic> errors;
    bool anyLit = false;
    for (int row = 1; row <= layout::kPictureRows; ++row) {
        for (int column = 1; column <= layout::kPictureColumns; ++column) {
            // A cell takes two bytes, the character code first; the second isn't looked at. With
            // 80 columns, row 2 column 1 is byte 160. The block must be full size, as no length is
            // checked here.
            const std::uint8_t code = block[2 * static_cast<std::size_t>((row - 1) * layout::kPictureColumns + column - 1)];
            const Lines drawn = DrawnLines(code, row);
            // A glyph without any drawn line is no fault, even on rows the bars never reach.
            if (drawn.first < 0) continue;
            if (Lit(code, row)) {
                anyLit = true;
                continue;
            }
            errors.push_back({row, column, picture::Quoted(code) + " can never be seen: it draws on scan lines " +
                                               N(drawn.first) + "-" + N(drawn.last) + ", and the bars light only " +
                                               N(Bars::kFirstLitLine) + "-" + N(Bars::kLastLitLine)});
        }
    }
    // When there are unseen cells their own messages already explain the dark picture, so this one
    // is held back.
    if (!anyLit && errors.empty()) {
        errors.push_back({1, 1, "the picture is empty: no cell shows anything for the bars to light"});
    }
    return errors;
}

}  // namespace release
