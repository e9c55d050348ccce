/*
 * Puts three ways of writing sound behind one interface: straight into a WAV writer, through a
 * resampler into a WAV writer, or into an encoder. OpenSoundFile picks one by kind and rate; the
 * caller then appends samples and ends with Close or CloseCut. The last two ways are compiled in
 * only with QVN_FFMPEG.
 */
#include "app/hsctool/sound_file.h"

#include <cmath>
#include <stdexcept>

#include "app/common/wav_writer.h"
#include "sim/opl2/opl2.h"

#if QVN_FFMPEG
extern "C" {
#include <libavutil/samplefmt.h>
}

#include "app/hsctool/encoded_sound.h"
#include "app/hsctool/resampler.h"
#endif

namespace hsctool {
namespace {

// WAV at the chip's own rate, sample for sample.
class ChipRateWav : public SoundFile {
public:
    ChipRateWav(const std::string& path, std::uint64_t samples) : wav_(path, sim::Opl2::kSampleRate, samples) {}
    void Append(std::span<const std::int16_t> samples) override { wav_.Append(samples); }
    bool Failed() const override { return wav_.Failed(); }
    void Close() override { wav_.Close(); }
    void CloseCut() override { wav_.CloseCut(); }

private:
    app_common::WavWriter wav_;
};

#if QVN_FFMPEG

// WAV at another rate: 16-bit samples through the resampler.
class ResampledWav : public SoundFile {
public:
    // The WAV writer is told the length in output samples, so the chip's count is scaled by the
    // ratio of the rates and rounded: 99432 samples at 49716 Hz become 88200 at 44100 Hz.
    ResampledWav(const std::string& path, int rate, std::uint64_t chipSamples)
        : resampler_(rate, AV_SAMPLE_FMT_S16),
          wav_(path, rate,
               static_cast<std::uint64_t>(std::llround(static_cast<double>(chipSamples) * rate /
                                                       sim::Opl2::kSampleRate))) {}
    void Append(std::span<const std::int16_t> samples) override { Put(resampler_.Convert(samples)); }
    bool Failed() const override { return wav_.Failed(); }
    void Close() override {
        // The samples still in the filter must reach the writer before it closes, or the file
        // would lack its last moments; CloseCut keeps the same order.
        Put(resampler_.Drain());
        wav_.Close();
    }
    void CloseCut() override {
        Put(resampler_.Drain());
        wav_.CloseCut();
    }

private:
    // Halving the byte count and the cast both rely on the resampler being built for
    // AV_SAMPLE_FMT_S16; another sample format there would need a change here.
    void Put(std::span<const std::uint8_t> bytes) {
        wav_.Append(std::span(reinterpret_cast<const std::int16_t*>(bytes.data()), bytes.size() / 2));
    }

    // Declared before the writer and so built first: a rate libswresample refuses throws before
    // the writer is given the path.
    Resampler resampler_;
    app_common::WavWriter wav_;
};

// Has no separate way to end a cut render: both closings finish the encoder's file alike.
class Encoded : public SoundFile {
public:
    Encoded(const std::string& path, const RenderFormat& format, int rate) : sound_(path, format, rate) {}
    void Append(std::span<const std::int16_t> samples) override { sound_.Append(samples); }
    bool Failed() const override { return sound_.Failed(); }
    void Close() override { sound_.Close(); }
    void CloseCut() override { sound_.Close(); }

private:
    EncodedSound sound_;
};

#endif

}  // namespace

std::unique_ptr<SoundFile> OpenSoundFile(const std::string& path, const RenderFormat& format, int rate,
                                         std::uint64_t chipSamples) {
    // Tested ahead of the FFmpeg branch because it needs none of those libraries; WAV at 49716 Hz
    // is thus written in either build, while WAV at 48000 Hz needs the resampler.
    if (format.kind == RenderKind::Wav && rate == sim::Opl2::kSampleRate) {
        return std::make_unique<ChipRateWav>(path, chipSamples);
    }
#if QVN_FFMPEG
    if (format.kind == RenderKind::Wav) return std::make_unique<ResampledWav>(path, rate, chipSamples);
    // Whatever is not WAV lands here, so the caller has to keep the register log formats away from
    // this function.
    return std::make_unique<Encoded>(path, format, rate);
#else
    throw std::runtime_error(std::string(format.name) + (format.kind == RenderKind::Wav ? " at another rate" : "") +
                             ": this hsctool was built without the FFmpeg libraries");
#endif
}

}  // namespace hsctool
