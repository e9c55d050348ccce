// The OPL2's samples to the host's sound device, through SDL's queue
// (app/common/sound_queue.h). SDL converts from 49716 Hz mono S16 to what
// the device takes.
//
// The device plays at its own clock, which differs a little from the wall
// clock that paces the machine (a dummy or remote device by a few per
// cent). The queue is kept near its target fill by steering the pace of
// virtual time (FillSteer): the machine then follows the device's real
// rate, and the queue neither runs empty nor grows.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/common/sound_queue.h"

namespace app {

// A proportional-integral controller of the queue's fill. Each update
// gives the queue's fill in seconds of sound and the wall time since the
// last; the result is the speed at which virtual time should run next, as a
// factor of the wall clock's. The integral learns the device's rate; the
// fill is smoothed first, as devices take their samples in blocks.
class FillSteer {
public:
    static constexpr double kTarget = 0.060;      // seconds of sound queued
    static constexpr double kSmoothing = 0.25;    // seconds, of the fill's average
    static constexpr double kProportional = 0.03;  // speed change at an empty queue
    static constexpr double kIntegral = 0.004;    // per second of an empty queue
    static constexpr double kMaxChange = 0.05;    // speed kept within 1 +- this

    double Update(double fillSeconds, double elapsedSeconds);
    double Speed() const { return speed_; }
    // The queue was refilled or dropped to its target: start averaging afresh.
    void Reset() { averaged_ = false; }

private:
    bool averaged_ = false;
    double fill_ = kTarget;
    double integral_ = 0;
    double speed_ = 1;
};

class AudioOut {
public:
    // Below this (the host stalled) the queue is refilled with silence to
    // its target, above the maximum it is dropped to get back in step.
    static constexpr double kMinSeconds = 0.010;
    static constexpr double kMaxSeconds = 0.250;
    // Below this the machine waits for the samples of the frame.
    static constexpr double kShortSeconds = 0.030;

    // Loads SDL and opens the default device; Ok() tells whether that
    // worked, Error() why not.
    AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool Ok() const { return queue_ && queue_->Ok(); }
    const std::string& Error() const { return queue_ ? queue_->Error() : loadError_; }

    void Play(std::span<const std::int16_t> samples);
    void Stop();
    // Held, the device takes no samples and keeps those queued for when it
    // is released (a pause of the machine).
    void Hold(bool held);
    // The queue holds less than kShortSeconds.
    bool Short() const;
    // The speed of virtual time that keeps the queue at its target.
    double Speed() const { return steer_.Speed(); }

private:
    double QueuedSeconds() const;
    void Fill(double seconds);

    std::optional<app_common::SoundQueue> queue_;  // none when SDL cannot be loaded
    std::string loadError_;
    FillSteer steer_;
    std::chrono::steady_clock::time_point lastPlay_;
};

}  // namespace app
