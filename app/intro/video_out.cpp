#include "app/intro/video_out.h"

#if QVN_VIDEO

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/av_handles.h"
#include "app/common/av_output.h"
#include "app/common/output_file.h"
#include "app/common/worker.h"
#include "sim/opl2/opl2.h"
#include "sim/vga/vga.h"

namespace app {
namespace {

// One frame of the machine: 900 x 449 dots of the 28.322 MHz dot clock.
constexpr AVRational kMachineFrame{sim::vga::kDotsPerFrame / 100, static_cast<int>(sim::vga::kDotClockHz / 100)};
constexpr int kSteadyFps = 60;
constexpr int kSoundRate = 48000;
constexpr std::int64_t kSoundBitRate = 128000;
// Square pixels shown 4:3: 720 x 400 as 720 x 540.
constexpr AVRational kMonitorPixel{4 * sim::Frame::kHeight, 3 * sim::Frame::kWidth};
// x264's output depends on its number of threads: a fixed number, not the
// host's processors, so that a run makes the same bytes on any host.
// Four frame threads keep two to four cores busy.
constexpr int kEncoderThreads = 4;
constexpr int kPictureAlign = 64;  // bytes, for the encoder's vector loads

// BT.601 in limited range (Y 16-235, Cb and Cr 16-240), in 8-bit fixed point.
constexpr std::uint8_t Luma(int r, int g, int b) {
    return static_cast<std::uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
}
constexpr std::uint8_t BlueDifference(int r, int g, int b) {
    return static_cast<std::uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
}
constexpr std::uint8_t RedDifference(int r, int g, int b) {
    return static_cast<std::uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
}
static_assert(Luma(0, 0, 0) == 16 && Luma(255, 255, 255) == 235);
static_assert(BlueDifference(255, 255, 255) == 128 && RedDifference(0, 0, 0) == 128);

// A frame as 4:2:0 YCbCr: luma for every pixel, the colour differences of
// each 2 x 2 block's mean.
void ToYuv420(std::span<const sim::Rgb> pixels, AVFrame& out) {
    static_assert(sim::Frame::kWidth % 2 == 0 && sim::Frame::kHeight % 2 == 0);
    for (int y = 0; y < sim::Frame::kHeight; ++y) {
        const sim::Rgb* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * sim::Frame::kWidth;
        std::uint8_t* luma = out.data[0] + static_cast<std::ptrdiff_t>(y) * out.linesize[0];
        // Text-mode pictures come in runs of one colour: each run's luma is worked out once.
        sim::Rgb last = row[0];
        std::uint8_t value = Luma(last.r, last.g, last.b);
        for (int x = 0; x < sim::Frame::kWidth; ++x) {
            const sim::Rgb p = row[x];
            if (p.r != last.r || p.g != last.g || p.b != last.b) {
                last = p;
                value = Luma(p.r, p.g, p.b);
            }
            luma[x] = value;
        }
    }
    for (int y = 0; y < sim::Frame::kHeight / 2; ++y) {
        const sim::Rgb* top = pixels.data() + static_cast<std::ptrdiff_t>(2 * y) * sim::Frame::kWidth;
        const sim::Rgb* bottom = top + sim::Frame::kWidth;
        std::uint8_t* cb = out.data[1] + static_cast<std::ptrdiff_t>(y) * out.linesize[1];
        std::uint8_t* cr = out.data[2] + static_cast<std::ptrdiff_t>(y) * out.linesize[2];
        for (int x = 0; x < sim::Frame::kWidth / 2; ++x) {
            const sim::Rgb a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            const int r = (a.r + b.r + c.r + d.r + 2) >> 2;
            const int g = (a.g + b.g + c.g + d.g + 2) >> 2;
            const int bl = (a.b + b.b + c.b + d.b + 2) >> 2;
            cb[x] = BlueDifference(r, g, bl);
            cr[x] = RedDifference(r, g, bl);
        }
    }
}

using app_common::AvErrorText;
using CodecPtr = app_common::AvCodecPtr;
using FramePtr = app_common::AvFramePtr;
using PacketPtr = app_common::AvPacketPtr;
using ResamplerPtr = app_common::AvResamplerPtr;
using PoolPtr = app_common::AvPoolPtr;

}  // namespace

struct VideoOut::Impl {
    Impl(const std::filesystem::path& path, Settings settings);
    ~Impl();

    [[noreturn]] void Fail(const std::string& what, int error) const {
        throw std::runtime_error("--video: " + what + " for " + path.string() + ": " + AvErrorText(error));
    }
    void Check(int result, const char* what) {
        if (result >= 0) return;
        // A write that failed: the OS's reason, from the file itself.
        if (output.File().Failed()) output.Commit();
        Fail(what, result);
    }

    // The work of VideoOut's calls, on the encoding thread.
    void Picture(sim::Nanoseconds now, std::span<const sim::Rgb> pixels);
    void Sound(std::span<const std::int16_t> samples);
    void End(sim::Nanoseconds end);

    void OpenVideo(Settings settings);
    void OpenAudio();
    void Convert(std::span<const sim::Rgb> pixels);
    void SendPicture(std::int64_t pts);
    void SendSound(bool last);
    // Sends `frame` (null: the end) and writes every packet it gives.
    void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);

    std::filesystem::path path;
    app_common::AvOutput output;

    AVFormatContext* format = nullptr;
    CodecPtr video, audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    ResamplerPtr resampler;
    // Pictures are handed to the encoder, which keeps some for a while: each
    // new one takes a buffer the encoder has let go of.
    PoolPtr pictures;
    FramePtr picture, sound;
    PacketPtr packet;

    int fps = 0;
    bool anyFrame = false;
    std::int64_t lastPts = -1;
    std::int64_t nextSteady = 0;  // 60 per second: the next picture's number
    std::vector<float> pendingSound;  // resampled, not yet a whole AAC frame
    std::int64_t soundPts = 0;
};

VideoOut::Impl::Impl(const std::filesystem::path& target, Settings settings)
    : path(target), output(target), fps(settings.fps) {
    av_log_set_level(AV_LOG_ERROR);
    Check(avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()), "cannot choose a container");
    format->pb = output.Context();
    // Bit-exact: no time of writing, no random identifiers (Matroska's
    // segment and track UIDs), no library versions in the file.
    format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    packet.reset(av_packet_alloc());
    OpenVideo(settings);
    OpenAudio();
    Check(avformat_write_header(format, nullptr), "cannot start the file");
}

VideoOut::Impl::~Impl() {
    if (format != nullptr) avformat_free_context(format);
}

void VideoOut::Impl::OpenVideo(Settings settings) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (codec == nullptr) Fail("no H.264 encoder", AVERROR_ENCODER_NOT_FOUND);
    video.reset(avcodec_alloc_context3(codec));
    AVCodecContext& v = *video;
    v.width = sim::Frame::kWidth;
    v.height = sim::Frame::kHeight;
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    v.time_base = fps == 0 ? kMachineFrame : AVRational{1, kSteadyFps};
    v.framerate = av_inv_q(v.time_base);
    v.sample_aspect_ratio = settings.monitorAspect ? kMonitorPixel : AVRational{1, 1};
    // sRGB pictures, converted with the BT.601 matrix in limited range (ToYuv420).
    v.color_primaries = AVCOL_PRI_BT709;
    v.color_trc = AVCOL_TRC_IEC61966_2_1;
    v.colorspace = AVCOL_SPC_SMPTE170M;
    v.color_range = AVCOL_RANGE_MPEG;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Sharp text and flat colours at a fast preset; a constant quality.
    v.thread_count = kEncoderThreads;
    v.flags |= AV_CODEC_FLAG_BITEXACT;
    av_opt_set(v.priv_data, "preset", "veryfast", 0);
    av_opt_set(v.priv_data, "crf", "18", 0);
    Check(avcodec_open2(&v, codec, nullptr), "cannot open the H.264 encoder");
    videoStream = avformat_new_stream(format, nullptr);
    Check(avcodec_parameters_from_context(videoStream->codecpar, &v), "cannot describe the picture stream");
    videoStream->time_base = v.time_base;
    videoStream->avg_frame_rate = v.framerate;
    videoStream->sample_aspect_ratio = v.sample_aspect_ratio;

    picture.reset(av_frame_alloc());
    pictures.reset(av_buffer_pool_init(
        static_cast<std::size_t>(av_image_get_buffer_size(v.pix_fmt, v.width, v.height, kPictureAlign)), nullptr));
}

void VideoOut::Impl::OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) Fail("no AAC encoder", AVERROR_ENCODER_NOT_FOUND);
    audio.reset(avcodec_alloc_context3(codec));
    AVCodecContext& a = *audio;
    a.sample_rate = kSoundRate;
    a.sample_fmt = AV_SAMPLE_FMT_FLTP;
    a.bit_rate = kSoundBitRate;
    // The quick coder: at this rate the music sounds the same, for a third of the time.
    av_opt_set(a.priv_data, "aac_coder", "fast", 0);
    av_channel_layout_default(&a.ch_layout, 1);
    a.time_base = {1, kSoundRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    a.flags |= AV_CODEC_FLAG_BITEXACT;
    Check(avcodec_open2(&a, codec, nullptr), "cannot open the AAC encoder");
    audioStream = avformat_new_stream(format, nullptr);
    Check(avcodec_parameters_from_context(audioStream->codecpar, &a), "cannot describe the sound stream");
    audioStream->time_base = a.time_base;

    SwrContext* swr = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    Check(swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, kSoundRate, &mono, AV_SAMPLE_FMT_S16,
                              sim::Opl2::kSampleRate, 0, nullptr),
          "cannot resample the sound");
    resampler.reset(swr);
    Check(swr_init(swr), "cannot resample the sound");

    sound.reset(av_frame_alloc());
    sound->format = a.sample_fmt;
    sound->sample_rate = a.sample_rate;
    sound->nb_samples = a.frame_size;
    av_channel_layout_copy(&sound->ch_layout, &a.ch_layout);
    Check(av_frame_get_buffer(sound.get(), 0), "cannot make a sound frame");
}

void VideoOut::Impl::Convert(std::span<const sim::Rgb> pixels) {
    av_frame_unref(picture.get());
    picture->buf[0] = av_buffer_pool_get(pictures.get());
    if (picture->buf[0] == nullptr) Fail("cannot make a picture", AVERROR(ENOMEM));
    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    Check(av_image_fill_arrays(picture->data, picture->linesize, picture->buf[0]->data, video->pix_fmt,
                               video->width, video->height, kPictureAlign),
          "cannot make a picture");
    ToYuv420(pixels, *picture);
}

void VideoOut::Impl::SendPicture(std::int64_t pts) {
    picture->pts = pts;
    Encode(video.get(), videoStream, picture.get());
}

void VideoOut::Impl::SendSound(bool last) {
    const auto whole = static_cast<std::size_t>(audio->frame_size);
    std::size_t used = 0;
    while (pendingSound.size() - used >= whole || (last && used < pendingSound.size())) {
        const std::size_t count = std::min(whole, pendingSound.size() - used);
        Check(av_frame_make_writable(sound.get()), "cannot make a sound frame");
        sound->nb_samples = static_cast<int>(count);
        std::copy_n(pendingSound.begin() + static_cast<std::ptrdiff_t>(used), count,
                    reinterpret_cast<float*>(sound->data[0]));
        sound->pts = soundPts;
        soundPts += static_cast<std::int64_t>(count);
        used += count;
        Encode(audio.get(), audioStream, sound.get());
    }
    pendingSound.erase(pendingSound.begin(), pendingSound.begin() + static_cast<std::ptrdiff_t>(used));
}

void VideoOut::Impl::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    Check(avcodec_send_frame(codec, frame), "cannot encode");
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        Check(got, "cannot encode");
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        Check(av_interleaved_write_frame(format, packet.get()), "cannot write");
        if (output.File().Failed()) return;  // the reason comes from Commit
    }
}

void VideoOut::Impl::Picture(sim::Nanoseconds now, std::span<const sim::Rgb> pixels) {
    if (fps == 0) {
        // Shown from the retrace that completed it, in whole frames of the machine.
        std::int64_t pts =
            av_rescale_q_rnd(now, {1, static_cast<int>(sim::kSecond)}, video->time_base, AV_ROUND_NEAR_INF);
        pts = std::max(pts, lastPts + 1);
        Convert(pixels);
        SendPicture(pts);
        lastPts = pts;
        return;
    }
    // 60 per second: the pictures due before this frame show the one before it
    // (the first frame stands in for the screen before it).
    if (!anyFrame) Convert(pixels);
    while (av_rescale(nextSteady, sim::kSecond, kSteadyFps) < now) SendPicture(nextSteady++);
    if (anyFrame) Convert(pixels);
    anyFrame = true;
}

void VideoOut::Impl::Sound(std::span<const std::int16_t> samples) {
    const int room = swr_get_out_samples(resampler.get(), static_cast<int>(samples.size()));
    const std::size_t before = pendingSound.size();
    pendingSound.resize(before + static_cast<std::size_t>(std::max(room, 0)));
    const auto* in = reinterpret_cast<const std::uint8_t*>(samples.data());
    auto* out = reinterpret_cast<std::uint8_t*>(pendingSound.data() + before);
    const int made = swr_convert(resampler.get(), &out, room, &in, static_cast<int>(samples.size()));
    Check(made, "cannot resample the sound");
    pendingSound.resize(before + static_cast<std::size_t>(made));
    SendSound(false);
}

void VideoOut::Impl::End(sim::Nanoseconds end) {
    if (fps != 0 && anyFrame) {
        while (av_rescale(nextSteady, sim::kSecond, kSteadyFps) < end) SendPicture(nextSteady++);
    }
    // What the resampler still holds, then the encoders' ends.
    const int room = swr_get_out_samples(resampler.get(), 0);
    if (room > 0) {
        const std::size_t before = pendingSound.size();
        pendingSound.resize(before + static_cast<std::size_t>(room));
        auto* out = reinterpret_cast<std::uint8_t*>(pendingSound.data() + before);
        const int made = swr_convert(resampler.get(), &out, room, nullptr, 0);
        Check(made, "cannot resample the sound");
        pendingSound.resize(before + static_cast<std::size_t>(made));
    }
    SendSound(true);
    Encode(video.get(), videoStream, nullptr);
    Encode(audio.get(), audioStream, nullptr);
    Check(av_write_trailer(format), "cannot complete the file");
    output.Commit();
}

// ---- The encoding thread ----------------------------------------------------

struct VideoOut::Work {
    enum class Kind { Picture, Sound };
    Kind kind = Kind::Picture;
    sim::Nanoseconds at = 0;
    std::vector<sim::Rgb> pixels;
    std::vector<std::int16_t> samples;
};

class VideoOut::Encoder : public app_common::Worker<Work> {
public:
    using Worker::Worker;
};

VideoOut::VideoOut(const std::filesystem::path& path, Settings settings)
    : impl_(std::make_unique<Impl>(path, settings)),
      // The buffers go back for the next frames, sparing an allocation each.
      encoder_(std::make_unique<Encoder>(
          app_common::WorkerSettings{.name = "video encoder", .maxHeld = kQueued, .spares = kQueued},
          [impl = impl_.get()](Work& work) {
              switch (work.kind) {
              case Work::Kind::Picture: impl->Picture(work.at, work.pixels); break;
              case Work::Kind::Sound: impl->Sound(work.samples); break;
              }
          })) {}

VideoOut::~VideoOut() = default;

void VideoOut::Frame(sim::Nanoseconds now, const sim::Frame& frame) {
    if (finished_) return;
    Work work = encoder_->Spare();
    work.kind = Work::Kind::Picture;
    work.at = now;
    work.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    encoder_->Add(std::move(work));
}

void VideoOut::Samples(std::span<const std::int16_t> samples) {
    if (finished_ || samples.empty()) return;
    Work work = encoder_->Spare();
    work.kind = Work::Kind::Sound;
    work.samples.assign(samples.begin(), samples.end());
    encoder_->Add(std::move(work));
}

void VideoOut::Finish(sim::Nanoseconds end) {
    if (finished_) return;
    finished_ = true;
    encoder_->Finish();
    // After a failure already thrown there is no file to complete.
    if (encoder_->Failed()) return;
    impl_->End(end);
}

}  // namespace app

#else  // built without the FFmpeg libraries

#include <stdexcept>

namespace app {

struct VideoOut::Impl {};
struct VideoOut::Work {};
class VideoOut::Encoder {};

VideoOut::VideoOut(const std::filesystem::path&, Settings) {
    throw std::runtime_error("--video: this intro was built without the FFmpeg libraries");
}
VideoOut::~VideoOut() = default;
void VideoOut::Frame(sim::Nanoseconds, const sim::Frame&) {}
void VideoOut::Samples(std::span<const std::int16_t>) {}
void VideoOut::Finish(sim::Nanoseconds) {}

}  // namespace app

#endif
