// The VGA adapter in mode 3: text memory, the DAC, the cursor, and the beam
// (timing.h) that draws each scan line with the DAC and text as they stand
// when the line begins. Every access comes with its virtual time; the
// machine calls CompleteFrame at FrameCompleteTime, the start of each
// vertical sync, before any later access.
//
// The device's public header: with it come its parts (beam timing, DAC, text
// mode, renderer, font, default palette).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "sim/frame.h"
#include "sim/types.h"
#include "dac.h"
#include "default_palette.h"
#include "font8x16.h"
#include "text_mode.h"
#include "text_renderer.h"
#include "timing.h"

namespace sim {

class Vga {
public:
    explicit Vga(bool render);

    // ---- Ports: 3C7h, 3C8h, 3C9h, 3DAh ------------------------------------
    void WriteDacReadIndex(std::uint8_t value) { dac_.WriteReadIndex(value); }
    void WriteDacWriteIndex(std::uint8_t value) { dac_.WriteWriteIndex(value); }
    std::uint8_t ReadDacState() const { return dac_.ReadState(); }
    std::uint8_t ReadDacWriteIndex() const { return dac_.ReadWriteIndex(); }
    std::uint8_t ReadDacData() { return dac_.ReadData(); }
    void WriteDacData(Nanoseconds at, std::uint8_t value) {
        // The first two components only go to the latch; the rest out of line.
        if (dac_.NextWriteCompletes()) {
            WriteDacEntry(at, value);
        } else {
            dac_.WriteData(value);
        }
    }
    std::uint8_t ReadStatus(Nanoseconds at) const { return StatusAt(at); }

    std::uint8_t ReadText(std::uint32_t offset) const;
    void WriteText(Nanoseconds at, std::uint32_t offset, std::uint8_t value);
    std::span<const std::uint8_t> TextMemory() const { return memory_; }

    // BIOS side: what the video BIOS programs. The cursor is the CRTC's
    // (shape and location on the screen); the BIOS keeps its own record of
    // it and of the mode in the BIOS data area.
    void SetMode3(Nanoseconds at, bool clear);  // palette, cursor, page
    // Text placed before the beam starts (the screen found at power-on).
    void LoadText(std::uint32_t offset, std::span<const std::uint8_t> bytes);
    void SetCursorShape(Nanoseconds at, std::uint16_t cx);
    void SetCursorPosition(Nanoseconds at, std::uint8_t column, std::uint8_t row);
    std::uint16_t CursorShape() const { return cursorShape_; }
    std::uint8_t CursorColumn() const { return cursorColumn_; }
    std::uint8_t CursorRow() const { return cursorRow_; }

    const Dac& Palette() const { return dac_; }

    // Returned for a status that never comes. (A plain value rather than an
    // optional: this is the machine's hottest call, and an optional's flag,
    // stored apart from its value, stalls the load that reads both.)
    static constexpr Nanoseconds kNever = std::numeric_limits<Nanoseconds>::max();

    // The next differing read of 3DAh in a loop that reads it while
    // (status AND mask) = equals: the first time at or after `at` whose
    // status differs; kNever when the masked bits never change.
    Nanoseconds NextStatusChange(Nanoseconds at, std::uint8_t mask, std::uint8_t equals) const {
        // Most waits end on the beam's line or at the start of the next.
        const vga::ScanLineTimes& b = Beam(at);
        const auto differs = [mask, equals](std::uint8_t status) { return (status & mask) != equals; };
        if (differs(b.StatusAt(at))) return at;
        if (at < b.blank && differs(b.blankStatus)) return b.blank;
        if (differs(b.nextStatus)) return b.end;
        return NextStatusChangeLater(at, mask, equals);
    }
    std::uint8_t StatusAt(Nanoseconds at) const { return Beam(at).StatusAt(at); }

    // Drawing frames on or off from the next frame the beam begins: at once
    // between a frame's completion and the next one's first line (as in a
    // frame callback), else from the frame after the current one.
    void SetRendering(Nanoseconds at, bool on) {
        renderNext_ = on;
        if (drawnLines_ == 0 && Beam(at).line >= vga::kRetraceFirstLine) render_ = on;
    }
    bool Rendering() const { return render_; }

    // The start of vertical sync: the frame is drawn to its last line.
    Nanoseconds FrameCompleteTime() const { return frameCompleteTime_; }
    const Frame& CompleteFrame();
    std::uint64_t FramesCompleted() const { return framesCompleted_; }
    // The frame being drawn, drawn up to `dot`.
    const Frame& FrameUpTo(Nanoseconds at);
    // The colour scan line `line` of the last completed frame showed for `entry`.
    DacColor LineColor(int line, std::uint8_t entry) const;

private:
    // A DAC entry taking a new colour, first shown on scan line `line`.
    struct DacChange {
        std::uint16_t line = 0;
        std::uint8_t entry = 0;
        DacColor color;
    };

    // The first scan line of the frame being drawn that begins after `at`
    // (kVisibleLines when none does).
    int FirstLineAfter(Nanoseconds at) const {
        const int line = Beam(at).line;
        if (line >= vga::kRetraceFirstLine) return 0;  // before line 0 of the next frame
        return line < vga::kVisibleLines ? line + 1 : vga::kVisibleLines;
    }
    Nanoseconds NextStatusChangeLater(Nanoseconds at, std::uint8_t mask, std::uint8_t equals) const;
    // Inlined where the time falls on the latest access's line, as nearly
    // every one does; the next line, or any other, out of line.
    [[gnu::always_inline]] const vga::ScanLineTimes& Beam(Nanoseconds at) const {
        if (beam_.Contains(at)) [[likely]] return beam_;
        return MoveBeam(at);
    }
    [[gnu::noinline]] const vga::ScanLineTimes& MoveBeam(Nanoseconds at) const {
        if (at >= beam_.end && beam_.end > beam_.start) beam_ = beam_.Next();
        if (!beam_.Contains(at)) beam_ = vga::ScanLineTimes::At(at);
        return beam_;
    }
    void DrawBefore(int line);
    // The third component of an entry.
    [[gnu::noinline]] void WriteDacEntry(Nanoseconds at, std::uint8_t value);
    void DacChanged(Nanoseconds at, std::uint8_t entry, DacColor color) {
        const int line = FirstLineAfter(at);
        if (line < vga::kVisibleLines) changes_.push_back({static_cast<std::uint16_t>(line), entry, color});
        if (kIsTextEntry[entry]) colorsStale_ = true;
    }
    // DAC entries that a text colour maps to.
    static constexpr std::array<bool, Dac::kEntries> kIsTextEntry = [] {
        std::array<bool, Dac::kEntries> is{};
        for (std::uint8_t e : kTextColorEntry) is[e] = true;
        return is;
    }();
    void UpdateColors();

    bool render_;
    bool renderNext_;  // render_ from the next frame on
    mutable vga::ScanLineTimes beam_;  // the line of the latest access
    std::array<std::uint8_t, text::kMemoryBytes> memory_{};
    Dac dac_;
    std::uint16_t cursorShape_ = text::kDefaultCursorShape;
    std::uint8_t cursorColumn_ = 0;
    std::uint8_t cursorRow_ = 0;

    // The beam: lines of the current frame already drawn.
    int drawnLines_ = 0;
    std::uint64_t framesCompleted_ = 0;
    Nanoseconds frameCompleteTime_;
    Frame frame_;
    TextRenderer renderer_;
    std::array<Rgb, TextRenderer::kTextColorCount> colors_{};
    bool colorsStale_ = true;

    // The DAC at the start of each frame and its changes during it, for
    // LineColor: the frame being drawn and the last completed one.
    std::array<DacColor, Dac::kEntries> frameStartDac_{};
    std::vector<DacChange> changes_;
    std::array<DacColor, Dac::kEntries> lastStartDac_{};
    std::vector<DacChange> lastChanges_;
};

}  // namespace sim
