// The OPL2's samples to the host's sound device, through SDL's queue with a
// small latency. SDL converts from 49716 Hz mono S16 to what the device takes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>

namespace app {

class AudioOut {
public:
    // Latency kept in the queue: enough to ride over one late frame.
    static constexpr int kTargetMilliseconds = 60;
    // Beyond this (the host stalled), the queue is dropped to get back in step.
    static constexpr int kMaxMilliseconds = 250;

    // Opens the default device; Ok() tells whether that worked, Error() why not.
    AudioOut();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool Ok() const { return device_ != 0; }
    const std::string& Error() const { return error_; }

    void Play(std::span<const std::int16_t> samples);
    void Stop();

private:
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    std::string error_;
};

}  // namespace app
