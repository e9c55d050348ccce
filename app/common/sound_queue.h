// Mono signed 16-bit samples to the host's default sound device through
// SDL's queue. The device is opened for exactly that format and rate, with
// no changes allowed, so that SDL converts to whatever the device takes.
//
// SDL must be bound before one is made (the intro program loads it late:
// app/intro/sdl_library.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>

namespace app_common {

class SoundQueue {
public:
    // Opens the default device; Ok() tells whether that worked, Error() why
    // not. The rest is for an open device only.
    explicit SoundQueue(int sampleRate);
    ~SoundQueue();
    SoundQueue(const SoundQueue&) = delete;
    SoundQueue& operator=(const SoundQueue&) = delete;

    bool Ok() const { return device_ != 0; }
    const std::string& Error() const { return error_; }

    // Appends to the queue; the first call starts the device.
    void Queue(std::span<const std::int16_t> samples);
    bool Started() const { return started_; }
    // Samples in the queue that the device has not taken yet.
    std::uint64_t Queued() const;
    void Clear();
    // The device takes no more samples; a later Queue does not restart it.
    void Pause();
    // After Pause: the device takes the queue's samples again.
    void Resume();

private:
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    std::string error_;
};

}  // namespace app_common
