// The DOS layer's busy wait on the timer's count, on the simulated PC's
// timer ports, with counter 0 in each mode a BIOS or a resident program may
// have left it in.
#include <gtest/gtest.h>

#include <optional>

#include "platform/count_wait.h"
#include "sim/machine.h"
#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::kMicrosecond;
using sim::Machine;

// Counter 0 read as the DOS layer reads it, one port access at a time.
struct MachineCounter {
    Machine* m;
    int* statusReads;
    std::uint8_t Status() {
        ++*statusReads;
        return TimerStatus(*m);
    }
    std::uint16_t Count() { return LatchedCount(*m); }
};

TEST(CountWait, WaitsTheirLengthInEveryModeAndReadTheModeOnce) {
    struct Case {
        std::optional<std::uint8_t> control;  // none: the BIOS's mode 3
        const char* name;
    };
    for (const Case c : {Case{std::nullopt, "mode 3"}, Case{0x34, "mode 2"}, Case{0x3C, "mode 6"},
                         Case{0x3E, "mode 7"}}) {
        SCOPED_TRACE(c.name);
        Machine m(Quiet(false));
        if (c.control) SetTimer(m, *c.control);
        int statusReads = 0;
        hw::CountWait wait{MachineCounter{&m, &statusReads}};
        // Short, longer than mode 3's wrap (27.5 ms) and than mode 2's (54.9
        // ms), with timer ticks served on the way.
        for (const std::uint32_t microseconds : {50u, 1000u, 30'000u, 150'000u}) {
            const Nanoseconds start = m.Now();
            wait.Wait(microseconds);
            const Nanoseconds took = m.Now() - start;
            // The count's reads are 3 us apart; the status read is 2 us more.
            EXPECT_GE(took, microseconds * kMicrosecond) << microseconds;
            EXPECT_LE(took, (microseconds + 10) * kMicrosecond) << microseconds;
        }
        EXPECT_EQ(statusReads, 1);
    }
}

}  // namespace
