/*
 * Encodes mono 16-bit samples into a sound file through FFmpeg. Append resamples each slice into
 * `pending`, SendFrames cuts that into encoder frames, and Encode hands them to the codec and
 * writes the resulting packets through the muxer into the output. The constructor has already
 * opened the codec and written the header. Close must be the last call: it flushes every stage in
 * turn, and only then commits the output.
 */
#include "app/hsctool/encoded_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/av_handles.h"
#include "app/common/av_output.h"
#include "app/hsctool/resampler.h"

namespace hsctool {
namespace {

// Frames of this many samples where the encoder takes any size (FLAC).
constexpr int kAnyFrameSize = 4096;

using app_common::AvErrorText;
using CodecPtr = app_common::AvCodecPtr;
using FramePtr = app_common::AvFramePtr;
using PacketPtr = app_common::AvPacketPtr;

}  // namespace

struct EncodedSound::Impl {
    Impl(const std::filesystem::path& target, const RenderFormat& format, int rate);
    // Frees the streams along with the muxer but leaves `pb` alone, which belongs to `output`.
    // This body runs before the members are destroyed, so `output` outlives the muxer that points
    // into it.
    ~Impl() {
        if (muxer != nullptr) avformat_free_context(muxer);
    }

    [[noreturn]] void Fail(const std::string& what, int error) const {
        throw std::runtime_error(what + " for " + path.string() + ": " + AvErrorText(error));
    }
    // Passes zero and positive results, as FFmpeg reports errors as negative numbers. If Commit
    // returns without throwing, the FFmpeg error is reported instead.
    void Check(int result, const char* what) {
        if (result >= 0) return;
        // A write that failed: the OS's reason, from the file itself.
        if (output.File().Failed()) output.Commit();
        Fail(what, result);
    }

    // Whole frames from `pending` (and at the end the rest) to the encoder.
    void SendFrames(bool last);
    // Sends `frame` (null: the end) and writes every packet it gives.
    void Encode(AVFrame* frame);

    std::filesystem::path path;
    app_common::AvOutput output;
    AVFormatContext* muxer = nullptr;
    AVStream* stream = nullptr;
    CodecPtr codec;
    FramePtr frame;
    PacketPtr packet;
    std::unique_ptr<Resampler> resampler;
    // Held as bytes in the encoder's sample format, so sizes must be divided by the bytes per
    // sample to count samples.
    std::vector<std::uint8_t> pending;  // resampled, not yet a whole frame
    int frameSamples = 0;
    bool smallLastFrame = false;  // the encoder takes a last frame shorter than the others
    // Start of the next frame in samples, since the codec's time base is 1/rate: full frames of
    // 4096 get 0, 4096, 8192.
    std::int64_t pts = 0;
};

EncodedSound::Impl::Impl(const std::filesystem::path& target, const RenderFormat& format, int rate)
    : path(target), output(target) {
    // This level applies to the whole process, not just to this encoder.
    av_log_set_level(AV_LOG_ERROR);
    const std::string muxerName(format.muxer), encoderName(format.encoder);
    Check(avformat_alloc_output_context2(&muxer, nullptr, muxerName.c_str(), nullptr), "cannot choose a container");
    muxer->pb = output.Context();
    // Bit-exact, as intro --video: the same bytes from run to run, with no
    // library versions in the file.
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    // Looked up by name to get one particular encoder; null when the FFmpeg in use was built
    // without it.
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (encoder == nullptr) Fail("no " + std::string(format.name) + " encoder (" + encoderName + ")", AVERROR_ENCODER_NOT_FOUND);
    codec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext& c = *codec;
    c.sample_rate = rate;
    // The encoder's first sample format is the one it works in.
    c.sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (format.bitRate > 0) c.bit_rate = format.bitRate;
    if (format.quality > 0) {
        c.flags |= AV_CODEC_FLAG_QSCALE;
        // FFmpeg expects the quality in lambda units, FF_QP2LAMBDA (118) to a step: a quality of 4
        // becomes 472.
        c.global_quality = format.quality * FF_QP2LAMBDA;
    }
    av_channel_layout_default(&c.ch_layout, 1);
    c.time_base = {1, rate};
    // Such containers keep the codec's setup data in their own header, so the flag has to be set
    // before avcodec_open2 produces that data.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c.flags |= AV_CODEC_FLAG_BITEXACT;
    Check(avcodec_open2(&c, encoder, nullptr), ("cannot open the " + std::string(format.name) + " encoder").c_str());
    stream = avformat_new_stream(muxer, nullptr);
    if (stream == nullptr) Fail("cannot make the sound stream", AVERROR(ENOMEM));
    // Copied after opening, when the encoder has settled its parameters and setup data.
    Check(avcodec_parameters_from_context(stream->codecpar, &c), "cannot describe the sound stream");
    // Only a request: avformat_write_header may choose another time base, which is why Encode
    // rescales every packet.
    stream->time_base = c.time_base;
    Check(avformat_write_header(muxer, nullptr), "cannot start the file");

    resampler = std::make_unique<Resampler>(rate, c.sample_fmt);
    frameSamples = c.frame_size > 0 && !(encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? c.frame_size
                                                                                                : kAnyFrameSize;
    smallLastFrame = encoder->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    frame.reset(av_frame_alloc());
    frame->format = c.sample_fmt;
    frame->sample_rate = rate;
    frame->nb_samples = frameSamples;
    av_channel_layout_copy(&frame->ch_layout, &c.ch_layout);
    // Allocates from the format, sample count and layout set just above, so those come first.
    // Later frames reuse this room and are never longer.
    Check(av_frame_get_buffer(frame.get(), 0), "cannot make a sound frame");
    packet.reset(av_packet_alloc());
}

void EncodedSound::Impl::SendFrames(bool last) {
    const auto bytes = static_cast<std::size_t>(resampler->BytesPerSample());
    const std::size_t whole = static_cast<std::size_t>(frameSamples) * bytes;
    // Else the last frame is filled up with silence (all bits 0 in every sample format).
    if (last && !smallLastFrame && pending.size() % whole != 0) pending.resize(pending.size() + whole - pending.size() % whole);
    std::size_t used = 0;
    while (pending.size() - used >= whole || (last && used < pending.size())) {
        const std::size_t count = std::min(whole, pending.size() - used);
        // The encoder may still hold a reference to the last frame's buffer; overwriting it in
        // place would corrupt sound not yet encoded.
        Check(av_frame_make_writable(frame.get()), "cannot make a sound frame");
        frame->nb_samples = static_cast<int>(count / bytes);
        // Mono: planar and interleaved samples lie alike, in one plane.
        std::copy_n(pending.begin() + static_cast<std::ptrdiff_t>(used), count, frame->data[0]);
        frame->pts = pts;
        pts += frame->nb_samples;
        used += count;
        Encode(frame.get());
    }
    // Done once after the loop, so the remainder is shifted only once; it waits at the front for
    // the next Append.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
}

void EncodedSound::Impl::Encode(AVFrame* sent) {
    Check(avcodec_send_frame(codec.get(), sent), "cannot encode");
    for (;;) {
        const int got = avcodec_receive_packet(codec.get(), packet.get());
        // EAGAIN means the encoder wants more input, EOF that it is empty after the null frame.
        // Both are normal ends.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        Check(got, "cannot encode");
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so it can be reused without an
        // unref.
        Check(av_interleaved_write_frame(muxer, packet.get()), "cannot write");
        if (output.File().Failed()) return;  // the reason comes from Commit
    }
}

EncodedSound::EncodedSound(const std::filesystem::path& path, const RenderFormat& format, int rate)
    : impl_(std::make_unique<Impl>(path, format, rate)) {}

EncodedSound::~EncodedSound() = default;

void EncodedSound::Append(std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    const auto made = impl_->resampler->Convert(samples);
    impl_->pending.insert(impl_->pending.end(), made.begin(), made.end());
    impl_->SendFrames(false);
}

bool EncodedSound::Failed() const { return impl_->output.File().Failed(); }

void EncodedSound::Close() {
    const auto rest = impl_->resampler->Drain();
    impl_->pending.insert(impl_->pending.end(), rest.begin(), rest.end());
    impl_->SendFrames(true);
    // The null frame makes the encoder release the packets it has held back; they must be written
    // before the trailer.
    impl_->Encode(nullptr);
    impl_->Check(av_write_trailer(impl_->muxer), "cannot complete the file");
    impl_->output.Commit();
}

}  // namespace hsctool
