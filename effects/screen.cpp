/*
 * Sets the cursor shape through the video BIOS and copies video memory out to the caller.
 */
#include "effects/screen.h"

#include "effects/vga.h"
#include "platform/hw.h"

namespace effects {

void SetCursorHidden(bool Hidden) {
    hw::Registers regs;
    regs.ax = BiosAx(VideoFunction::SetCursorShape);
    regs.cx = static_cast<std::uint16_t>(Hidden ? CursorShape::Hidden : CursorShape::Underline);
    hw::VideoBios(regs);
}

void SaveScreen(std::span<std::uint8_t, kSavedScreenBytes> Buffer) {
    // Only the span carries the length, fixed at 4100 bytes by its type.
    hw::CopyFromVideo(0, Buffer);
}

}  // namespace effects
