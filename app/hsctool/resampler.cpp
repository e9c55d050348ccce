/*
 * Passes blocks of samples through one libswresample context and hands back the converted bytes.
 * Convert and Drain both go through Run, which reuses a single output buffer, hence the short life
 * of the spans. The context keeps some input back between calls, so Drain belongs after the last
 * Convert, or the end of the sound is lost.
 */
#include "app/hsctool/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <stdexcept>
#include <string>

#include "sim/opl2/opl2.h"

namespace hsctool {
namespace {

[[noreturn]] void Fail(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    throw std::runtime_error(std::string("cannot resample the sound: ") + text);
}

}  // namespace

Resampler::Resampler(int rate, int format) {
    const auto sampleFormat = static_cast<AVSampleFormat>(format);
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    int result = swr_alloc_set_opts2(&context_, &mono, sampleFormat, rate, &mono, AV_SAMPLE_FMT_S16,
                                     sim::Opl2::kSampleRate, 0, nullptr);
    if (result >= 0) result = swr_init(context_);
    if (result < 0) {
        // A constructor that throws gets no destructor call, so the context is released here.
        swr_free(&context_);
        Fail(result);
    }
    bytesPerSample_ = av_get_bytes_per_sample(sampleFormat);
}

Resampler::~Resampler() { swr_free(&context_); }

std::span<const std::uint8_t> Resampler::Convert(std::span<const std::int16_t> samples) {
    return Run(samples.data(), static_cast<int>(samples.size()));
}

std::span<const std::uint8_t> Resampler::Drain() { return Run(nullptr, 0); }

std::span<const std::uint8_t> Resampler::Run(const std::int16_t* in, int count) {
    // An upper bound in samples, counting what the context still holds from earlier calls; the
    // sound is mono, so a sample's size turns it into bytes.
    const int room = swr_get_out_samples(context_, count);
    if (room < 0) Fail(room);
    out_.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(bytesPerSample_));
    std::uint8_t* out = out_.data();
    const auto* input = reinterpret_cast<const std::uint8_t*>(in);
    // A null input makes swr_convert flush its filter. It may make fewer samples than there is
    // room for, so the span is cut to what was made.
    const int made = swr_convert(context_, &out, room, in == nullptr ? nullptr : &input, count);
    if (made < 0) Fail(made);
    return std::span(out_).first(static_cast<std::size_t>(made) * static_cast<std::size_t>(bytesPerSample_));
}

}  // namespace hsctool
