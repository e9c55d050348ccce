// Entry of WAITTIME.EXE, a test build of the hw layer's busy wait: it
// prints timer counter 0's mode as the read-back gives it, waits 2 s from
// the start of a BIOS tick and exits with the ticks that fell meanwhile
// (36 or 37 at 18.2 a second).
#include <cstdint>

#include "formats/io_ports.h"
#include "formats/pit_registers.h"
#include "platform/hw.h"

namespace {

namespace pit = formats::pit;

constexpr std::uint16_t kBiosTickCount = 0x6C;  // low byte of the BIOS's tick count
constexpr std::uint32_t kWaitMicroseconds = 2'000'000;

std::uint8_t Counter0Status() {
    std::uint8_t status = pit::kReadBackStatus0;
    asm volatile("outb %%al, %[control]\n\tinb %[counter], %%al"
                 : "+a"(status)
                 : [control] "N"(formats::PortNumber(formats::Port::TimerControl)),
                   [counter] "N"(formats::PortNumber(formats::Port::TimerCounter0)));
    return status;
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
    hw::DosWriteChar(static_cast<char>('0' + pit::Mode().Get(Counter0Status())));
    const std::uint8_t before = hw::ReadBiosData(kBiosTickCount);
    std::uint8_t start = before;
    while ((start = hw::ReadBiosData(kBiosTickCount)) == before) {}
    hw::WaitMicroseconds(kWaitMicroseconds);
    hw::EndProgram(static_cast<std::uint8_t>(hw::ReadBiosData(kBiosTickCount) - start));
}
