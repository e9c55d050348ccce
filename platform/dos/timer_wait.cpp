// hw.h on a real-mode PC: busy waits on the system timer's count, without
// touching its rate or its interrupt.
//
//   43h  write  PIT mode/command: 00h latches channel 0's count
//   40h  read   channel 0 count, low byte then high byte
//
// The BIOS runs channel 0 in mode 3 (square wave) with the full divisor
// 65536: the count falls by 2 per 1193182 Hz input clock and wraps every
// 27.5 ms, so polling more often than that sees every clock.
#include "platform/hw.h"

namespace hw {
namespace {

enum PitPort : std::uint16_t {
    kChannel0 = 0x40,
    kCommand = 0x43,
};
constexpr std::uint8_t kLatchChannel0 = 0x00;
constexpr std::uint32_t kCountsPerClock = 2;  // mode 3
// Input clocks per microsecond, 1.193182, as a 20-bit binary fraction.
constexpr std::uint32_t kClocksPerMicrosecond20 = 1251144;

std::uint16_t ReadCount() {
    std::uint16_t count = kLatchChannel0;
    // Latch and both reads with interrupts held, so that no handler's own
    // PIT access comes between them.
    asm volatile(
        "pushfl\n\t"
        "cli\n\t"
        "outb %%al, %[command]\n\t"
        "inb %[channel], %%al\n\t"
        "movb %%al, %%ah\n\t"
        "inb %[channel], %%al\n\t"
        "xchgb %%al, %%ah\n\t"
        "popfl"
        : "+a"(count)
        : [command] "N"(kCommand), [channel] "N"(kChannel0)
        : "memory");
    return count;
}

}  // namespace

void WaitMicroseconds(std::uint32_t microseconds) {
    const auto clocks =
        static_cast<std::uint32_t>((std::uint64_t{microseconds} * kClocksPerMicrosecond20) >> 20);
    std::uint32_t remaining = clocks * kCountsPerClock;
    std::uint16_t last = ReadCount();
    while (remaining > 0) {
        const std::uint16_t now = ReadCount();
        const auto elapsed = static_cast<std::uint16_t>(last - now);
        last = now;
        remaining = elapsed >= remaining ? 0 : remaining - elapsed;
    }
}

}  // namespace hw
