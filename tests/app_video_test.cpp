// intro --video: the run as H.264 and AAC, read back through the FFmpeg
// libraries: the pictures match the frames of the run, the sound lasts as
// long as the run, at the machine's frame rate or at 60 per second.
#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/app_process.h"

namespace {

using app_test::Field;
using app_test::ReadFile;
using app_test::RunIntro;
using app_test::ScratchDir;

// Runs the intro as a child process in a scratch folder and judges it by its exit status, its
// error text and the files it leaves. ReadVideo demuxes and decodes a recording once, gathering
// stream parameters, frame times, sound totals and the one picture on screen at a chosen second.
// The tests compare these with the run's own JSON summary and PNG snapshot, with fixed rates, or
// byte for byte with a second recording. Each test checks the exit status or `opened` before it
// uses what was read, since a failed open leaves default values.
constexpr int kWidth = 720, kHeight = 400;

struct Picture {
    double seconds = 0;
    // Three bytes a pixel, row by row without padding, the same layout ReadPng gives, so the two
    // can be compared index by index.
    std::vector<std::uint8_t> rgb;  // kWidth x kHeight
};

struct Stream {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    // 0/1 is how FFmpeg writes an unknown pixel aspect.
    AVRational aspect{0, 1};
    int sampleRate = 0, channels = 0;
    std::vector<double> times;  // of each picture or sound frame
    // Counted per channel, so dividing by the sample rate gives seconds.
    std::int64_t samples = 0;
    // Sum of the squared samples; silence leaves it at zero.
    double soundEnergy = 0;
};

// Everything in the file: both streams, and the decoded picture shown at `at` seconds.
struct Video {
    bool opened = false;
    Stream picture, sound;
    Picture shown;
};

// A decoded 4:2:0 picture back to RGB (BT.601, limited range).
std::vector<std::uint8_t> ToRgb(const AVFrame& frame) {
    std::vector<std::uint8_t> rgb;
    // std::clamp needs all its arguments of one type, and lround returns long, hence 0L and 255L.
    const auto clamp = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // Limited range puts black at 16 and white at 235: 1.164 * (235 - 16) is about 254.9,
            // which rounds to 255. Rows are linesize bytes apart, which may be more than the
            // width.
            const double l = 1.164 * (frame.data[0][y * frame.linesize[0] + x] - 16);
            // Halving x and y makes each chroma sample serve a block of 2 x 2 pixels; 128 is the
            // neutral value.
            const double u = frame.data[1][y / 2 * frame.linesize[1] + x / 2] - 128;
            const double v = frame.data[2][y / 2 * frame.linesize[2] + x / 2] - 128;
            rgb.push_back(clamp(l + 1.596 * v));
            rgb.push_back(clamp(l - 0.813 * v - 0.391 * u));
            rgb.push_back(clamp(l + 2.018 * u));
        }
    }
    return rgb;
}

// Packets go to the decoder of their stream, and `take` collects what comes out after each one.
// `at` selects the single picture that is converted and kept, so the memory used doesn't grow with
// the decoded pictures.
Video ReadVideo(const std::string& path, double at) {
    Video video;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return video;
    // Made only after a successful open, as a failed one leaves nothing to close. It holds the
    // file open until the function returns, which `take` relies on for the streams' time bases.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closer(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0) return video;
    video.opened = true;
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        // Whatever is not video is entered as sound, so a second stream of either kind would
        // overwrite the first one's parameters.
        Stream& s = p->codec_type == AVMEDIA_TYPE_VIDEO ? video.picture : video.sound;
        s.codec = p->codec_id;
        s.width = p->width;
        s.height = p->height;
        s.aspect = p->sample_aspect_ratio;
        s.sampleRate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        decoders[i] = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
        avcodec_parameters_to_context(decoders[i], p);
        avcodec_open2(decoders[i], avcodec_find_decoder(p->codec_id), nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double bestDistance = 1e9;
    // Empties the decoder of every frame it has ready. One packet may yield no frame or several,
    // and a decoder left full would refuse the next packet.
    const auto take = [&](unsigned index) {
        AVStream* stream = format->streams[index];
        while (avcodec_receive_frame(decoders[index], frame) == 0) {
            // Timestamps count in units of the stream's time base; the product is in seconds.
            const double t = static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base);
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                video.sound.times.push_back(t);
                video.sound.samples += frame->nb_samples;
                // FFmpeg's AAC decoder gives planar floats, so the first plane is one whole
                // channel, which is all of a mono stream.
                const auto* data = reinterpret_cast<const float*>(frame->data[0]);
                for (int k = 0; k < frame->nb_samples; ++k) video.sound.soundEnergy += double(data[k]) * data[k];
                continue;
            }
            video.picture.times.push_back(t);
            // The picture on the screen at `at`: the last one that starts at or before it.
            if (t <= at && at - t < bestDistance) {
                bestDistance = at - t;
                video.shown.seconds = t;
                video.shown.rgb = ToRgb(*frame);
            }
        }
    };
    while (av_read_frame(format, packet) == 0) {
        const auto index = static_cast<unsigned>(packet->stream_index);
        avcodec_send_packet(decoders[index], packet);
        // The packet is reused for the next read, so its data must be released here; the decoder
        // holds its own reference.
        av_packet_unref(packet);
        take(index);
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        // A null packet marks the end of the stream and makes the decoder release the pictures it
        // held back for reordering. Without it the last frames would be missing from the counts.
        avcodec_send_packet(decoders[i], nullptr);
        take(i);
        avcodec_free_context(&decoders[i]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return video;
}

// Gives 8-bit RGB whatever the file's own format, with a row stride of 0 meaning tightly packed
// rows. The result is empty if the file can't be read.
std::vector<std::uint8_t> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
    return rgb;
}

// A field that is not found becomes NaN, which fails any EXPECT_NEAR instead of throwing.
double Number(const std::string& json, const char* name) { return std::stod(Field(json, name).value_or("nan")); }

TEST(IntroVideo, HoldsTheRunsFramesAtTheMachinesRateAndItsSound) {
    const ScratchDir dir("video");
    const auto result = RunIntro(dir, {"--headless", "--ctrl-break", "3.5", "--video", dir / "run.mp4", "--snapshot",
                                       "3=" + (dir / "bars.png"), "--summary", dir / "summary.json"});
    ASSERT_EQ(result.status, 255) << result.err;
    const std::string summary = ReadFile(dir.Path() / "summary.json");
    const double seconds = Number(summary, "virtual_seconds");
    const Video video = ReadVideo(dir / "run.mp4", 3.0);
    ASSERT_TRUE(video.opened);

    EXPECT_EQ(video.picture.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(video.picture.width, kWidth);
    EXPECT_EQ(video.picture.height, kHeight);
    // Every frame of the run, one a machine frame (283220 / 4041 a second).
    const double frame = 4041.0 / 283220.0;
    ASSERT_EQ(video.picture.times.size(), static_cast<std::size_t>(Number(summary, "frames")));
    for (std::size_t i = 1; i < video.picture.times.size(); ++i) {
        ASSERT_NEAR(video.picture.times[i] - video.picture.times[i - 1], frame, 1e-4) << "picture " << i;
    }
    // The last picture starts one frame before the end, so a frame is added before comparing with
    // the run's length.
    EXPECT_NEAR(video.picture.times.back() + frame, seconds, 2 * frame);

    // The picture shown at second 3 is the frame the snapshot took there.
    const std::vector<std::uint8_t> bars = ReadPng(dir / "bars.png");
    ASSERT_EQ(bars.size(), video.shown.rgb.size());
    // ReadVideo takes no picture later than 3.0, so this bounds it from both sides: picture 210
    // starts at 210 * 0.014268 = 2.9963 s, within a frame of 3.
    EXPECT_GT(video.shown.seconds, 3.0 - frame);
    double difference = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) difference += std::abs(int(bars[i]) - int(video.shown.rgb[i]));
    EXPECT_LT(difference / double(bars.size()), 4.0) << "mean difference per colour component";

    EXPECT_EQ(video.sound.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(video.sound.sampleRate, 48000);
    EXPECT_EQ(video.sound.channels, 1);
    // 0.05 s is 2400 samples, room for two AAC frames of 1024 at the ends.
    EXPECT_NEAR(static_cast<double>(video.sound.samples) / 48000.0, seconds, 0.05);
    EXPECT_GT(video.sound.soundEnergy, 1.0) << "the music is heard";
    // The exact list also shows that the run leaves no other file behind.
    EXPECT_EQ(app_test::Entries(dir.Path()),
              (std::vector<std::string>{"bars.png", "run.mp4", "summary.json"}));
}

TEST(IntroVideo, At60FramesASecondAndShownAt4To3) {
    const ScratchDir dir("video60");
    const auto result = RunIntro(dir, {"--headless", "--max-seconds", "2", "--video", dir / "run.mkv",
                                       "--video-fps", "60", "--aspect", "4:3"});
    ASSERT_EQ(result.status, 3) << result.err;
    const Video video = ReadVideo(dir / "run.mkv", 1.0);
    ASSERT_TRUE(video.opened);
    // 720 * 20 / 27 = 533.3 square pixels across 400 rows is 4:3. Cross-multiplying accepts the
    // fraction whether or not it is reduced.
    EXPECT_EQ(video.picture.aspect.num * 27, video.picture.aspect.den * 20) << "720 x 400 shown as 720 x 540";
    // Pictures at each 1/60 s up to the end of the run. (Matroska starts
    // every stream later by the AAC encoder's lead-in of 1024 samples.)
    ASSERT_NEAR(static_cast<double>(video.picture.times.size()), 2.0 * 60, 2);
    EXPECT_NEAR(video.picture.times[0], 1024.0 / 48000, 1e-3);
    for (std::size_t i = 0; i < video.picture.times.size(); ++i) {
        // Measured from the first picture, so the lead-in cancels out; the tolerance covers
        // Matroska's whole-millisecond times.
        ASSERT_NEAR(video.picture.times[i] - video.picture.times[0], static_cast<double>(i) / 60, 1e-3)
            << "picture " << i;
    }
}

// The processors the children of this thread may run on, for the scope.
class Processors {
public:
    // Keeps the first `count` processors already allowed, or all of them if there are fewer. Pid 0
    // means the calling thread, and a child process inherits its mask.
    explicit Processors(int count) {
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (!CPU_ISSET(cpu, &saved_)) continue;
            CPU_SET(cpu, &fewer);
            ++taken;
        }
        sched_setaffinity(0, sizeof fewer, &fewer);
    }
    ~Processors() { sched_setaffinity(0, sizeof saved_, &saved_); }
    // A copy would restore the saved mask at its own end, while the first object's scope still
    // runs.
    Processors(const Processors&) = delete;
    Processors& operator=(const Processors&) = delete;

private:
    cpu_set_t saved_;
};

TEST(IntroVideo, IsTheSameBytesOnOneProcessorOrAllAndFromRunToRun) {
    const ScratchDir dir("video_same");
    for (const char* name : {"run.mp4", "run.mkv"}) {
        SCOPED_TRACE(name);
        const auto record = [&](const std::string& file) {
            return RunIntro(dir, {"--headless", "--max-seconds", "1.5", "--video", dir / file}).status;
        };
        ASSERT_EQ(record(std::string("all_") + name), 3);
        {
            // The block ends the restriction before the next file name's unrestricted recording.
            const Processors one(1);
            ASSERT_EQ(record(std::string("one_") + name), 3);
        }
        const std::string all = ReadFile(dir / (std::string("all_") + name));
        // Keeps two empty or stunted files from passing as equal.
        ASSERT_GT(all.size(), 10000u);
        // EXPECT_TRUE on the comparison keeps a failure from printing both binary files.
        EXPECT_TRUE(all == ReadFile(dir / (std::string("one_") + name)))
            << "the bytes depend on the processors or differ from run to run";
    }
}

TEST(IntroVideo, AnUnwritableFileIsRefusedBeforeTheRun) {
    const ScratchDir dir("video_bad");
    // The folder `none` was never made, so the file can't be created; status 2 sets this refusal
    // apart from the 4 of a write that fails mid-run.
    const auto result = RunIntro(dir, {"--headless", "--key", "1", "--video", dir / "none/run.mp4"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--video: cannot write"), std::string::npos) << result.err;
}

TEST(IntroVideo, AFailedWriteDuringTheRunEndsItWithTheOsReason) {
    // A device accepts the file (it is written in place) and fails the
    // first block: the run stops with the reason and exits, never waiting
    // for the encoder.
    const ScratchDir dir("video_full");
    // /dev/full can be opened for writing, but each write to it fails with ENOSPC, the "No space
    // left on device" expected below.
    std::filesystem::create_symlink("/dev/full", dir.Path() / "full.mp4");
    const auto result = RunIntro(dir, {"--headless", "--key", "1", "--video", dir / "full.mp4"});
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_NE(result.err.find("cannot write " + (dir / "full.mp4") + ": No space left on device"), std::string::npos)
        << result.err;
}

}  // namespace
