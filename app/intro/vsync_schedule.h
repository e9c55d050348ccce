// Which of the machine's frames the window presents when presenting waits
// for the display's vertical blank (vsync). The machine keeps its own
// 70.086 Hz, paced by the wall clock; the display shows one picture a
// refresh. A frame is presented when it is the last one due before the next
// vertical blank: so no refresh shows the same frame again while a newer one
// is waiting, and when the two rates agree every frame is shown once.
//
// Whether presenting really waits is found out from the first presents:
// without a real vertical blank (a virtual display, vsync off in the
// driver) every frame is presented as soon as it is due.
#pragma once

#include <chrono>

namespace app {

class VsyncSchedule {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;

    // Presents measured before deciding whether they wait for the display.
    static constexpr int kProbePresents = 30;
    // A present that waits for the vertical blank takes, on average, at
    // least this long (it is issued up to a refresh before it).
    static constexpr std::chrono::microseconds kWaitingPresent{2500};
    // A frame due within this part of a refresh before the vertical blank
    // is not counted on to be presented in time for it.
    static constexpr int kTrustedFraction = 8;

    // `refresh`: the display's refresh period; zero or less when unknown
    // (then every frame is presented). `vsync`: the renderer was made to
    // wait for the vertical blank.
    VsyncSchedule(Duration refresh, bool vsync);

    // The frame due at `due` is on hand at `now`; the next one is due at
    // `nextDue`. Whether to present it.
    bool ShouldPresent(Clock::time_point now, Clock::time_point due, Clock::time_point nextDue) const;
    // A present was issued at `start` and returned at `end`.
    void Presented(Clock::time_point start, Clock::time_point end);

    // Presents wait for the vertical blank (as far as is known yet).
    bool Waits() const { return waits_; }
    bool Probing() const { return probes_ < kProbePresents; }

private:
    Clock::time_point NextBlank(Clock::time_point after) const;

    Duration refresh_;
    bool waits_;
    int probes_ = 0;
    Duration probeTime_{};
    bool anchored_ = false;
    Clock::time_point lastBlank_{};  // when the last present returned: just after a vertical blank
};

}  // namespace app
