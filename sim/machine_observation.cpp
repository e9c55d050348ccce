// What can be seen of the machine from outside: its time, screen, sound,
// records and state, for the front ends and the tests.
#include "sim/machine_impl.h"

namespace sim {

Nanoseconds Machine::Now() const { return impl_->now; }
std::span<const std::uint8_t> Machine::TextMemory() const { return impl_->vga.TextMemory(); }
DacColor Machine::Dac(std::uint8_t entry) const { return impl_->vga.Palette().Entry(entry); }
std::uint64_t Machine::TicksDelivered() const { return impl_->pic.TicksDelivered(); }
std::uint64_t Machine::FramesCompleted() const { return impl_->vga.FramesCompleted(); }
int Machine::KeysWaiting() const { return impl_->keyBuffer.Count(); }
std::uint64_t Machine::Beeps() const { return impl_->beeps; }
DacColor Machine::LineColor(int scanLine, std::uint8_t entry) const { return impl_->vga.LineColor(scanLine, entry); }
// The adapter is asked for the frame as of the machine's current time, so the result can change as
// the clock advances.
const Frame& Machine::LastFrame() const { return impl_->vga.FrameUpTo(impl_->now); }
void Machine::RenderFrames(bool on) { impl_->vga.SetRendering(impl_->now, on); }
bool Machine::RenderingFrames() const { return impl_->vga.Rendering(); }
Nanoseconds Machine::NextFrameAt() const { return impl_->vga.FrameCompleteTime(); }
// Hands out the device itself, without first running it up to the current time.
Opl2& Machine::Opl() { return impl_->opl; }
const Opl2& Machine::Opl() const { return impl_->opl; }

bool Machine::Exited() const { return impl_->exited; }
std::uint8_t Machine::ExitCode() const { return impl_->exitCode; }
const std::string& Machine::DosOutput() const { return impl_->dosOutput; }
// Compares the whole palette, so one changed entry is enough to make this false.
bool Machine::DacIsDefault() const { return impl_->vga.Palette().Entries() == kDefaultPalette; }
// Goes by the mode in the BIOS data, not by the state of the adapter.
bool Machine::InTextMode3() const { return impl_->bios.VideoMode() == text::kMode; }
// Asks the adapter, while CursorShape below reads the BIOS data, so the two answers come from
// separate records.
bool Machine::CursorVisible() const { return !text::CursorHidden(impl_->vga.CursorShape()); }
std::uint16_t Machine::CursorShape() const { return impl_->bios.CursorShape(); }
// Column and row are those recorded for page 0, whichever page is shown.
std::uint8_t Machine::CursorColumn() const { return impl_->bios.CursorColumn(0); }
std::uint8_t Machine::CursorRow() const { return impl_->bios.CursorRow(0); }
std::uint8_t Machine::VideoMode() const { return impl_->bios.VideoMode(); }
// Reads the fixed power-on table, not the live `vectors`, so a handler installed later does not
// show here.
FarPtr Machine::VectorAtPowerOn(std::uint8_t vector) const { return kPowerOnVectors[vector]; }
std::uint16_t Machine::StackBytes() const { return impl_->options.stackBytes; }

}  // namespace sim
