/*
 * Checks that a machine with default options starts in text mode 3.
 */
#include <gtest/gtest.h>

#include "sim/machine.h"

TEST(Machine, PowersOn) {
    sim::Machine m({});
    EXPECT_TRUE(m.InTextMode3());
}
