// hw.h on a real-mode PC: video BIOS (int 10h) and keyboard BIOS (int 16h)
// calls. Some BIOSes change BP, SI, DI or ES in int 10h; they are kept.
#include "formats/bios.h"
#include "platform/dos/far_memory.h"
#include "platform/hw.h"

namespace hw {

void VideoBios(Registers& regs) {
    asm volatile("push %%bp\n\tpush %%es\n\tint $0x10\n\tpop %%es\n\tpop %%bp"
                 : "+a"(regs.ax), "+b"(regs.bx), "+c"(regs.cx), "+d"(regs.dx)
                 :
                 : "si", "di", "cc", "memory");
}

void KeyboardBios(Registers& regs) {
    asm volatile("push %%bp\n\tint $0x16\n\tpop %%bp"
                 : "+a"(regs.ax), "+b"(regs.bx), "+c"(regs.cx), "+d"(regs.dx), "=@ccz"(regs.zero)
                 :
                 : "si", "di", "memory");
}

}  // namespace hw

namespace hw {

std::uint8_t ReadBiosData(std::uint16_t offset) {
    return dos::ReadFarByte(formats::BiosDataArea::kSegment, offset);
}

}  // namespace hw
