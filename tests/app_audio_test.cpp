// The window's sound queue against devices whose clocks run fast or slow:
// the machine paced at the steering's speed, a device that takes its
// samples in blocks at its own rate, simulated in wall time without sleeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/intro/audio_out.h"
#include "sim/opl2/opl2.h"
#include "sim/vga/vga.h"

namespace {

using app::FillSteer;

constexpr double kRate = sim::Opl2::kSampleRate;
constexpr double kFrameSeconds = static_cast<double>(sim::vga::TimeOfDot(sim::vga::kDotsPerFrame)) / sim::kSecond;
constexpr double kBlock = 1024;  // samples a device takes at a time

struct Fill {
    double lowest = 1e9;   // seconds queued, after the first `settle` seconds
    double highest = -1e9;
    bool ranDry = false;   // the device found fewer samples than a block, ever
};

// `deviceRate`: the device's clock over the wall clock's.
Fill Simulate(double deviceRate, double seconds, double settle) {
    FillSteer steer;
    Fill fill;
    double queued = FillSteer::kTarget * kRate;  // samples; the start's silence
    double wall = 0;
    double deviceTaken = 0;  // blocks the device has taken
    std::uint64_t made = 0;  // samples the machine has made
    for (int frame = 1; wall < seconds; ++frame) {
        // The wall time this frame is due at, at the speed steered to.
        wall += kFrameSeconds / steer.Speed();
        // The device's blocks up to now.
        const double blocks = std::floor(wall * deviceRate * kRate / kBlock);
        for (; deviceTaken < blocks; ++deviceTaken) {
            if (queued < kBlock) fill.ranDry = true;
            queued = std::max(0.0, queued - kBlock);
        }
        const double queuedSeconds = queued / kRate;
        if (wall > settle) {
            fill.lowest = std::min(fill.lowest, queuedSeconds);
            fill.highest = std::max(fill.highest, queuedSeconds);
        }
        steer.Update(queuedSeconds, kFrameSeconds / steer.Speed());
        // The frame's samples.
        const auto now = static_cast<sim::Nanoseconds>(frame * kFrameSeconds * sim::kSecond);
        const std::uint64_t total = sim::Opl2::SampleAt(now);
        queued += static_cast<double>(total - made);
        made = total;
    }
    return fill;
}

TEST(AudioFillSteer, KeepsTheQueueNearItsTargetOnDevicesFastOrSlow) {
    // A dummy device that sleeps whole milliseconds runs some 3 % fast; a
    // sound card's crystal a few hundredths of a per cent either way.
    for (const double rate : {0.97, 0.995, 0.9999, 1.0, 1.0001, 1.005, 1.03}) {
        const Fill fill = Simulate(rate, 600, 30);
        EXPECT_FALSE(fill.ranDry) << rate;
        // The device takes a block (21 ms) at a time: that sawtooth
        // around the target, and a few milliseconds.
        EXPECT_GT(fill.lowest, FillSteer::kTarget - 0.015) << rate;
        EXPECT_LT(fill.highest, FillSteer::kTarget + 0.015) << rate;
    }
}

TEST(AudioFillSteer, TheSpeedStaysWithinItsLimitsAndComesBack) {
    // A queue empty (or full) for a long time, as when the host stalls:
    // the integral is held at the limit, so the speed turns at once.
    FillSteer steer;
    for (int i = 0; i < 100000; ++i) steer.Update(0, kFrameSeconds);
    EXPECT_DOUBLE_EQ(steer.Speed(), 1 + FillSteer::kMaxChange);
    steer.Reset();
    steer.Update(FillSteer::kTarget + 0.001, kFrameSeconds);
    EXPECT_LT(steer.Speed(), 1 + FillSteer::kMaxChange);
    for (int i = 0; i < 100000; ++i) steer.Update(1, kFrameSeconds);
    EXPECT_DOUBLE_EQ(steer.Speed(), 1 - FillSteer::kMaxChange);
}

}  // namespace
