// hw.h on a real-mode PC: busy waits on the system timer's count (the
// counting is count_wait.h's), without touching its rate or its interrupt.
#include "formats/pit_registers.h"
#include "platform/count_wait.h"
#include "platform/hw.h"

namespace hw {
namespace {

namespace pit = formats::pit;

// Counter 0 through its ports. The command and its reads run with
// interrupts held, so that no handler's own timer access comes between.
struct PortCounter {
    static std::uint8_t Status() {
        std::uint8_t status = pit::kReadBackStatus0;
        asm volatile(
            "pushfl\n\t"
            "cli\n\t"
            "outb %%al, %[control]\n\t"
            "inb %[counter], %%al\n\t"
            "popfl"
            : "+a"(status)
            : [control] "N"(pit::kControl), [counter] "N"(pit::kCounter0)
            : "memory");
        return status;
    }

    static std::uint16_t Count() {
        std::uint16_t count = pit::kLatchCounter0;
        asm volatile(
            "pushfl\n\t"
            "cli\n\t"
            "outb %%al, %[control]\n\t"
            "inb %[counter], %%al\n\t"
            "movb %%al, %%ah\n\t"
            "inb %[counter], %%al\n\t"
            "xchgb %%al, %%ah\n\t"
            "popfl"
            : "+a"(count)
            : [control] "N"(pit::kControl), [counter] "N"(pit::kCounter0)
            : "memory");
        return count;
    }
};

constinit CountWait<PortCounter> wait{PortCounter{}};

}  // namespace

void WaitMicroseconds(std::uint32_t microseconds) { wait.Wait(microseconds); }

}  // namespace hw
