// The chip's samples (49716 Hz, mono, 16 bit) at another rate and in
// another sample format, through libswresample.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct SwrContext;

namespace hsctool {

class Resampler {
public:
    // To `rate` Hz as FFmpeg's sample format `format` (an AVSampleFormat),
    // mono. Throws std::runtime_error.
    Resampler(int rate, int format);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The next samples converted: their bytes, valid until the next call.
    std::span<const std::uint8_t> Convert(std::span<const std::int16_t> samples);
    // What the filter still holds at the end.
    std::span<const std::uint8_t> Drain();
    int BytesPerSample() const { return bytesPerSample_; }

private:
    std::span<const std::uint8_t> Run(const std::int16_t* in, int count);

    SwrContext* context_ = nullptr;
    int bytesPerSample_ = 0;
    std::vector<std::uint8_t> out_;
};

}  // namespace hsctool
