// What DOS must find when the intro has ended, however it ended: every
// vector as before the start (1Ch included), a silent chip, interrupts on,
// and a screen it can use (mode 3, the standard palette, the cursor on).
#pragma once

#include <gtest/gtest.h>

#include "sim/machine.h"

namespace intro_test {

inline void ExpectDosGetsItsMachineBack(sim::Machine& machine) {
    for (int v = 0; v < 256; ++v) {
        const auto n = static_cast<std::uint8_t>(v);
        ASSERT_EQ(machine.GetVector(n), machine.VectorAtPowerOn(n)) << "vector " << v;
    }
    // The music's handler leaves vector 1Ch before the chip is silenced, so
    // no tick can sound a note afterwards.
    EXPECT_TRUE(machine.Opl().Silent());
    EXPECT_TRUE(machine.InterruptFlag());
    EXPECT_TRUE(machine.InTextMode3());
    EXPECT_TRUE(machine.DacIsDefault());
    EXPECT_TRUE(machine.CursorVisible());
}

}  // namespace intro_test
