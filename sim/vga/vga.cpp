/*
 * Applies timed accesses to the adapter's state, first drawing the scan lines the beam has already
 * begun so that they keep the old look. Timed changes to text, palette and cursor pass the line
 * from FirstLineAfter to DrawBefore, which hands the lines not yet drawn to the renderer.
 * CompleteFrame draws the rest and starts the next frame. Accesses must come in time order,
 * because a drawn line is not drawn again within its frame.
 */
#include "vga.h"

#include <algorithm>

#include "default_palette.h"
#include "timing.h"

namespace sim {
namespace {

constexpr std::uint8_t kOpenBus = 0xFF;

// Widens a 6-bit component to 8 bits by repeating its top two bits at the bottom: 0 stays 0 and 63
// becomes 252 | 3 = 255.
constexpr std::uint8_t Expand(std::uint8_t v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }

}  // namespace

Vga::Vga(bool render)
    : render_(render), renderNext_(render), frameCompleteTime_(vga::TimeOfDot(vga::kFrameCompleteDot)) {
    for (int i = 0; i < Dac::kEntries; ++i) dac_.SetEntry(static_cast<std::uint8_t>(i), kDefaultPalette[i]);
    frameStartDac_ = dac_.Entries();
    lastStartDac_ = frameStartDac_;
    changes_.reserve(1024);
    lastChanges_.reserve(1024);
}

std::uint8_t Vga::ReadText(std::uint32_t offset) const {
    return offset < memory_.size() ? memory_[offset] : kOpenBus;
}

void Vga::WriteText(Nanoseconds at, std::uint32_t offset, std::uint8_t value) {
    if (offset >= memory_.size() || memory_[offset] == value) return;
    if (offset < static_cast<std::uint32_t>(text::kPageBytes)) {
        const int row = static_cast<int>(offset) / text::kRowBytes;
        if (render_) {
            // Lines of this row the beam has begun show the old contents.
            const int line = FirstLineAfter(at);
            if (line > row * text::kCellHeight) DrawBefore(line);
        }
        // Must follow the drawing, or the renderer would file the old bytes under the new version
        // and keep showing them.
        renderer_.RowChanged(row);
    }
    memory_[offset] = value;
}

void Vga::SetMode3(Nanoseconds at, bool clear) {
    DrawBefore(FirstLineAfter(at));
    for (int i = 0; i < kTextPaletteEntries; ++i) {
        const auto entry = static_cast<std::uint8_t>(i);
        if (dac_.Entry(entry) != kDefaultPalette[i]) {
            dac_.SetEntry(entry, kDefaultPalette[i]);
            DacChanged(at, entry, kDefaultPalette[i]);
        }
    }
    if (clear) {
        for (int row = 0; row < text::kRows; ++row) renderer_.RowChanged(row);
        for (std::size_t i = 0; i < memory_.size(); i += 2) {
            memory_[i] = text::kBlankCell & 0xFF;
            memory_[i + 1] = text::kBlankCell >> 8;
        }
    }
    cursorShape_ = text::kDefaultCursorShape;
    cursorColumn_ = 0;
    cursorRow_ = 0;
}

void Vga::WriteDacEntry(Nanoseconds at, std::uint8_t value) {
    // Lines the beam has begun keep the colour the entry had.
    if (render_) DrawBefore(FirstLineAfter(at));
    if (const auto change = dac_.WriteData(value)) DacChanged(at, change->entry, change->color);
}

void Vga::SetCursorShape(Nanoseconds at, std::uint16_t cx) {
    DrawBefore(FirstLineAfter(at));
    cursorShape_ = cx;
}

void Vga::SetCursorPosition(Nanoseconds at, std::uint8_t column, std::uint8_t row) {
    DrawBefore(FirstLineAfter(at));
    cursorColumn_ = column;
    cursorRow_ = row;
}

void Vga::UpdateColors() {
    if (!colorsStale_) return;
    colorsStale_ = false;
    for (int c = 0; c < TextRenderer::kTextColorCount; ++c) {
        const DacColor d = dac_.Entry(kTextColorEntry[c]);
        colors_[c] = {Expand(d.Red), Expand(d.Green), Expand(d.Blue)};
    }
}

void Vga::DrawBefore(int line) {
    if (!render_ || line <= drawnLines_) return;
    UpdateColors();
    const text::CursorLines cursor = text::CursorLinesOf(cursorShape_);
    const bool cursorOn = text::CursorShown(framesCompleted_) && cursorRow_ < text::kRows &&
                          cursorColumn_ < text::kColumns;
    TextRenderer::LineState state{std::span(memory_).first(text::kPageBytes), &colors_,
                                  text::BlinkShown(framesCompleted_), -1};
    for (int y = drawnLines_; y < line; ++y) {
        const bool cursorHere = cursorOn && y / text::kCellHeight == cursorRow_ &&
                                cursor.Covers(y % text::kCellHeight);
        state.cursorColumn = cursorHere ? cursorColumn_ : -1;
        renderer_.DrawLine(frame_, y, state);
    }
    drawnLines_ = line;
}

Nanoseconds Vga::NextStatusChangeLater(Nanoseconds at, std::uint8_t mask, std::uint8_t equals) const {
    const std::int64_t dot = vga::NextDotWhereStatusDiffers(vga::DotAt(at), mask, equals);
    if (dot < 0) return kNever;
    // Time 100 falls in dot 2, which began at 71; the max keeps the answer from lying before `at`.
    return std::max(at, vga::TimeOfDot(dot));
}

void Vga::LoadText(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size() && offset + i < memory_.size(); ++i) memory_[offset + i] = bytes[i];
    for (int row = 0; row < text::kRows; ++row) renderer_.RowChanged(row);
}

const Frame& Vga::CompleteFrame() {
    // Comes before framesCompleted_ moves on, since the blink phases are taken from it.
    DrawBefore(vga::kVisibleLines);
    frame_.number = framesCompleted_++;
    frameCompleteTime_ = vga::TimeOfDot(static_cast<std::int64_t>(framesCompleted_) * vga::kDotsPerFrame +
                                        vga::kFrameCompleteDot);
    drawnLines_ = 0;
    render_ = renderNext_;
    lastStartDac_ = frameStartDac_;
    lastChanges_.swap(changes_);
    changes_.clear();
    frameStartDac_ = dac_.Entries();
    return frame_;
}

const Frame& Vga::FrameUpTo(Nanoseconds at) {
    DrawBefore(FirstLineAfter(at));
    return frame_;
}

DacColor Vga::LineColor(int line, std::uint8_t entry) const {
    DacColor color = lastStartDac_[entry];
    for (const DacChange& c : lastChanges_) {
        if (c.line > line) break;
        if (c.entry == entry) color = c.color;
    }
    return color;
}

}  // namespace sim
