// The window's choice of frames to present when presenting waits for the
// display's vertical blank: a simulated display and a machine paced at its
// own rate, in simulated wall time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/intro/vsync_schedule.h"

namespace {

using app::VsyncSchedule;
using Clock = VsyncSchedule::Clock;
using std::chrono::nanoseconds;

constexpr nanoseconds kMachineFrame{14'268'057};  // 404100 dots at 28.322 MHz

struct Display {
    nanoseconds refresh;
    bool waits = true;             // presenting blocks until the next vertical blank
    nanoseconds returnJitter{0};   // a present returns this much after the blank, at most
    nanoseconds work{1'000'000};   // the machine's host time to make a frame
};

struct Shown {
    long frame;   // shown from this refresh on
    long blank;   // refresh number
};

// Runs `frames` machine frames: the pacer waits for each frame's due time,
// then the schedule decides; a present that waits returns after the next
// blank. Returns, for each refresh that got a present, the frame it shows.
std::vector<Shown> Simulate(const Display& display, long frames) {
    const Clock::time_point start{};
    VsyncSchedule schedule(display.refresh, true);
    std::vector<Shown> shown;
    Clock::time_point now = start;
    long jitterStep = 0;
    for (long n = 0; n < frames; ++n) {
        now += display.work;
        const Clock::time_point due = start + n * kMachineFrame;
        now = std::max(now, due);  // the pacer sleeps until then, or is behind
        if (!schedule.ShouldPresent(now, due, due + kMachineFrame)) continue;
        const auto issued = now;
        // The first blank after now (blanks at start + k * refresh, offset by half a frame).
        const auto offset = display.refresh / 2;
        const long blank = (now - start - offset) / display.refresh + 1;
        if (display.waits) {
            const nanoseconds jitter = display.returnJitter.count() == 0
                                           ? nanoseconds{0}
                                           : nanoseconds{(jitterStep++ * 7919) % display.returnJitter.count()};
            now = start + offset + blank * display.refresh + jitter;
        } else {
            now += nanoseconds{300'000};
        }
        schedule.Presented(issued, now);
        shown.push_back({n, blank});
    }
    return shown;
}

// After the probing presents: no refresh shows a frame older than one a
// present of its own could have shown, and each refresh gets one present.
void ExpectSmooth(const std::vector<Shown>& shown, long& skipped, long& repeated) {
    skipped = repeated = 0;
    for (std::size_t i = VsyncSchedule::kProbePresents + 5; i < shown.size(); ++i) {
        EXPECT_GT(shown[i].blank, shown[i - 1].blank) << "two presents for one refresh, at " << i;
        repeated += shown[i].blank - shown[i - 1].blank - 1;  // refreshes that showed the last frame again
        skipped += shown[i].frame - shown[i - 1].frame - 1;   // frames never shown
    }
}

TEST(VsyncSchedule, AtTheMachinesOwnRateEveryFrameIsShownOnceEvenWithJitter) {
    for (const nanoseconds jitter : {nanoseconds{0}, nanoseconds{400'000}, nanoseconds{2'000'000}}) {
        const auto shown = Simulate({kMachineFrame, true, jitter}, 70 * 20);
        long skipped = 0, repeated = 0;
        ExpectSmooth(shown, skipped, repeated);
        EXPECT_EQ(skipped, 0) << "jitter " << jitter.count();
        EXPECT_EQ(repeated, 0) << "jitter " << jitter.count();
    }
}

TEST(VsyncSchedule, OnA60HzDisplayEveryRefreshGetsANewFrame) {
    // Presents return up to 1.5 ms after the blank.
    const auto shown = Simulate({nanoseconds{16'666'667}, true, nanoseconds{1'500'000}}, 70 * 20);
    long skipped = 0, repeated = 0;
    ExpectSmooth(shown, skipped, repeated);
    EXPECT_EQ(repeated, 0);
    // 70.086 frames a second on 60 refreshes: one frame in seven is not shown.
    const double seconds = static_cast<double>(shown.back().frame - shown[VsyncSchedule::kProbePresents + 5].frame) *
                           kMachineFrame.count() / 1e9;
    EXPECT_NEAR(static_cast<double>(skipped) / seconds, 70.086 - 60, 0.5);
}

TEST(VsyncSchedule, OnA144HzDisplayEveryFrameIsShown) {
    const auto shown = Simulate({nanoseconds{6'944'444}, true, nanoseconds{300'000}}, 70 * 20);
    for (std::size_t i = VsyncSchedule::kProbePresents + 1; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].frame, shown[i - 1].frame + 1) << "at " << i;
    }
}

TEST(VsyncSchedule, PresentsThatDoNotWaitShowEveryFrame) {
    // A virtual display: presenting returns at once, so it is no clock.
    const auto shown = Simulate({nanoseconds{16'666'667}, false}, 70 * 5);
    EXPECT_EQ(static_cast<long>(shown.size()), 70 * 5);
    VsyncSchedule unknownRate(nanoseconds{0}, true);
    EXPECT_FALSE(unknownRate.Waits());
}

TEST(VsyncSchedule, BehindTheWallClockAFrameIsStillShownEveryRefresh) {
    // The host needs longer than a machine frame for each frame: the pacer is always behind.
    const auto shown = Simulate({nanoseconds{16'666'667}, true, nanoseconds{0}, nanoseconds{20'000'000}}, 70 * 5);
    ASSERT_GT(shown.size(), VsyncSchedule::kProbePresents + 10u);
    for (std::size_t i = VsyncSchedule::kProbePresents + 1; i < shown.size(); ++i) {
        EXPECT_LE(shown[i].blank - shown[i - 1].blank, 2) << "at " << i;
    }
}

}  // namespace
