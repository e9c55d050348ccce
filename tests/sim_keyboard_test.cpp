// Key events, the BIOS keyboard buffer and Ctrl-Break.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "sim/key_words.h"
#include "sim_fixture.h"

namespace {

using namespace sim_test;
using sim::kMillisecond;
using sim::Machine;

constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kKeyA = 0x1E61;

TEST(Keyboard, KeyWaitingPeeksAndReadKeyTakes) {
    Machine m(Quiet(false));
    EXPECT_TRUE(Int16(m, 0x0100).zero);
    m.ScheduleKey(m.Now(), kKeyA);
    m.ScheduleKey(m.Now(), kSpace);
    m.Spend(1);
    EXPECT_EQ(m.KeysWaiting(), 2);
    const sim::Registers peek = Int16(m, 0x0100);
    EXPECT_FALSE(peek.zero);
    EXPECT_EQ(peek.ax, kKeyA);
    EXPECT_EQ(m.KeysWaiting(), 2);
    EXPECT_EQ(Int16(m, 0x0000).ax, kKeyA);
    EXPECT_EQ(Int16(m, 0x0000).ax, kSpace);
    EXPECT_TRUE(Int16(m, 0x0100).zero);
}

TEST(Keyboard, KeysAreHeldWhileTheFlagIsClear) {
    Machine m(Quiet(false));
    m.SetInterruptFlag(false);
    m.ScheduleKey(2 * kMillisecond, kKeyA);
    m.Spend(10 * kMillisecond);
    EXPECT_TRUE(Int16(m, 0x0100).zero);
    m.SetInterruptFlag(true);
    EXPECT_EQ(m.KeysWaiting(), 1);
    EXPECT_EQ(Int16(m, 0x0100).ax, kKeyA);
}

TEST(Keyboard, FullBufferDropsTheNewKey) {
    Machine m(Quiet(false));
    for (int i = 0; i < 17; ++i) m.ScheduleKey(kMillisecond, static_cast<std::uint16_t>(0x1E00 + i));
    m.Spend(2 * kMillisecond);
    EXPECT_EQ(m.KeysWaiting(), 15);
    EXPECT_EQ(m.Beeps(), 2u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Int16(m, 0x0000).ax, 0x1E00 + i);
}

TEST(Keyboard, ReadKeyWaitsForTheNextKeyWithTicksGoingOn) {
    Machine m(Quiet(false));
    m.SetInterruptFlag(false);  // the BIOS enables interrupts while it waits
    m.ScheduleKey(300 * kMillisecond, kSpace);
    EXPECT_EQ(Int16(m, 0x0000).ax, kSpace);
    EXPECT_GE(m.Now(), 300 * kMillisecond);
    EXPECT_LT(m.Now(), 301 * kMillisecond);
    EXPECT_EQ(m.TicksDelivered(), 5u);
    EXPECT_FALSE(m.InterruptFlag());
}

TEST(Keyboard, ReadKeyWithNoKeyToComeIsAHang) {
    Machine m(Quiet(false));
    EXPECT_THROW(Int16(m, 0x0000), std::runtime_error);
}

TEST(Keyboard, FrameCallbackCanPressAKeyWhileTheProgramWaits) {
    Machine m(Quiet(false));
    m.OnFrame([&m](const sim::Frame& f) {
        if (f.number == 9) m.ScheduleKey(m.Now(), kKeyA);
    });
    EXPECT_EQ(Int16(m, 0x0000).ax, kKeyA);
    EXPECT_EQ(m.FramesCompleted(), 10u);
}

TEST(Keyboard, CtrlBreakEmptiesTheBufferRunsVector1BhAndQueuesZero) {
    Machine m(Quiet(false));
    int keysSeenByHandler = -1;
    m.InstallCode({0x0300, Machine::kProgramSegment},
                  [&](sim::InterruptFrame&) { keysSeenByHandler = m.KeysWaiting(); });
    m.SetVector(0x1B, {0x0300, Machine::kProgramSegment});
    m.ScheduleKey(kMillisecond, kKeyA);
    m.ScheduleKey(kMillisecond, kSpace);
    m.ScheduleCtrlBreak(3 * kMillisecond);
    m.Spend(2 * kMillisecond);
    EXPECT_EQ(m.KeysWaiting(), 2);
    m.Spend(2 * kMillisecond);
    EXPECT_EQ(keysSeenByHandler, 0);
    EXPECT_EQ(m.KeysWaiting(), 1);
    EXPECT_EQ(Int16(m, 0x0000).ax, 0x0000);
}

TEST(KeyWords, StandardBiosScanCodes) {
    namespace keys = sim::keys;
    EXPECT_EQ(keys::KeyWord(' '), kSpace);
    EXPECT_EQ(keys::KeyWord('a'), kKeyA);
    EXPECT_EQ(keys::KeyWord('A'), 0x1E41);
    EXPECT_EQ(keys::KeyWord('1'), 0x0231);
    EXPECT_EQ(keys::KeyWord('0'), 0x0B30);
    EXPECT_EQ(keys::KeyWord('m'), 0x326D);
    EXPECT_EQ(keys::KeyWord(keys::Special::Enter), 0x1C0D);
    EXPECT_EQ(keys::KeyWord(keys::Special::Escape), 0x011B);
    EXPECT_EQ(keys::KeyWord(keys::Special::F1), 0x3B00);
    EXPECT_EQ(keys::KeyWord(keys::Special::F10), 0x4400);
    EXPECT_EQ(keys::KeyWord(keys::Special::Up), 0x4800);
    EXPECT_EQ(keys::KeyWord(keys::Special::Right), 0x4D00);
    EXPECT_EQ(keys::CtrlKeyWord('c'), keys::kCtrlC);
    EXPECT_FALSE(keys::KeyWord('\x01'));
}

}  // namespace
