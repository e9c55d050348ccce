// hw.h on a real-mode PC: busy waits on the system timer's count (the
// counting is count_wait.h's), without touching its rate or its interrupt.
#include "formats/io_ports.h"
#include "formats/pit_registers.h"
#include "platform/count_wait.h"
#include "platform/hw.h"

namespace hw {
namespace {

namespace pit = formats::pit;

// The flags saved and interrupts held, so that no handler's own timer
// access comes between a command and its reads; then the flags put back.
[[gnu::always_inline]] inline std::uint32_t HoldInterrupts() {
    std::uint32_t flags;
    asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
    return flags;
}
[[gnu::always_inline]] inline void Release(std::uint32_t flags) {
    asm volatile("pushl %0\n\tpopfl" : : "r"(flags) : "memory", "cc");
}

[[gnu::always_inline]] inline void Command(std::uint8_t command) {
    asm volatile("outb %0, %1" : : "a"(command), "N"(formats::PortNumber(Port::TimerControl)));
}
[[gnu::always_inline]] inline std::uint8_t ReadCounter0() {
    std::uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "N"(formats::PortNumber(Port::TimerCounter0)));
    return value;
}

struct PortCounter {
    static std::uint8_t Status() {
        const std::uint32_t flags = HoldInterrupts();
        Command(pit::kReadBackStatus0);
        const std::uint8_t status = ReadCounter0();
        Release(flags);
        return status;
    }

    static std::uint16_t Count() {
        const std::uint32_t flags = HoldInterrupts();
        Command(pit::kLatchCounter0);
        const std::uint8_t low = ReadCounter0();
        const std::uint8_t high = ReadCounter0();
        Release(flags);
        return static_cast<std::uint16_t>(high << 8 | low);
    }
};

constinit CountWait<PortCounter> wait{PortCounter{}};

}  // namespace

void WaitMicroseconds(std::uint32_t microseconds) { wait.Wait(microseconds); }

std::uint16_t TimerCount() { return PortCounter::Count(); }

std::uint8_t TimerCountsPerClock() { return static_cast<std::uint8_t>(wait.CountsPerClock()); }

}  // namespace hw
