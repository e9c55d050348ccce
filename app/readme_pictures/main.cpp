// The README's pictures from one headless run of the intro on the simulated
// PC (the key at second 6, as tools/make_docs.sh documents):
//   raster_bars.png  the frame of one whole cycle of the bars that lights
//                    the most of the logo, chosen by counting lit pixels
//   contact.png      the run's stages, one full-size frame each, two a row
//   bars.png         an animated PNG of one cycle of the bars, every other
//                    frame (35 a second), made with FFmpeg's APNG encoder
//   readme_pictures OUTPUT_DIR
// Prints which frame it chose and the files' sizes. The run is
// deterministic: the pictures change only when the intro does.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/intro/png_writer.h"
#include "intro/data.h"
#include "intro/program.h"
#include "platform/sim/runner.h"
#include "sim/machine.h"
#include "sim/vga/vga.h"

namespace {

namespace fs = std::filesystem;

constexpr sim::Nanoseconds kKeyAt = 6 * sim::kSecond;  // ends the bars
constexpr std::uint16_t kSpaceWord = 0x3920;
// The bars run from frame 65 to the key; their motion repeats after 255 frames.
constexpr std::uint64_t kCycleStart = 100;
constexpr std::uint64_t kCycleFrames = 255;
constexpr std::uint64_t kAnimationStep = 2;  // every other frame: 35 a second
// The stages of the run for the contact sheet, in virtual seconds.
constexpr double kStages[] = {0.0, 0.45, 2.0, 4.0, 6.55, 7.3, 8.5, 10.4};
constexpr int kColumns = 2;
constexpr int kGap = 4;
constexpr sim::Rgb kGapColour{40, 40, 40};

// The animation's time base, a frame for kAnimationStep of the machine's, in
// the 16-bit numbers an APNG frame's delay is written with.
AVRational AnimationFrameTime() {
    int num = 0, den = 0;
    av_reduce(&num, &den, kAnimationStep * sim::vga::kDotsPerFrame, sim::vga::kDotClockHz, 65535);
    return {num, den};
}

std::string Reason(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

void Check(int result, const std::string& what) {
    if (result < 0) throw std::runtime_error(what + ": " + Reason(result));
}

// Frames to an animated PNG that plays forever, through libavformat's APNG
// muxer and libavcodec's APNG encoder (RGB, each row predicted the way that
// suits it best).
class AnimatedPng {
public:
    AnimatedPng(const fs::path& path, AVRational frameTime) : path_(path) {
        Check(avformat_alloc_output_context2(&format_, nullptr, "apng", path.c_str()), "APNG muxer");
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_APNG);
        if (codec == nullptr) throw std::runtime_error("FFmpeg has no APNG encoder");
        codec_ = avcodec_alloc_context3(codec);
        codec_->width = sim::Frame::kWidth;
        codec_->height = sim::Frame::kHeight;
        codec_->pix_fmt = AV_PIX_FMT_RGB24;
        codec_->time_base = frameTime;
        av_opt_set(codec_->priv_data, "pred", "mixed", 0);
        Check(avcodec_open2(codec_, codec, nullptr), "APNG encoder");
        stream_ = avformat_new_stream(format_, nullptr);
        stream_->time_base = frameTime;
        Check(avcodec_parameters_from_context(stream_->codecpar, codec_), "APNG stream");
        Check(avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE), path.string());
        AVDictionary* options = nullptr;
        av_dict_set(&options, "plays", "0", 0);  // forever
        const int written = avformat_write_header(format_, &options);
        av_dict_free(&options);
        Check(written, "APNG header");
        frame_ = av_frame_alloc();
        frame_->format = AV_PIX_FMT_RGB24;
        frame_->width = sim::Frame::kWidth;
        frame_->height = sim::Frame::kHeight;
        Check(av_frame_get_buffer(frame_, 0), "APNG frame");
        packet_ = av_packet_alloc();
    }
    ~AnimatedPng() {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&codec_);
        if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
    AnimatedPng(const AnimatedPng&) = delete;
    AnimatedPng& operator=(const AnimatedPng&) = delete;

    void Add(const sim::Frame& frame) {
        Check(av_frame_make_writable(frame_), "APNG frame");
        for (int y = 0; y < sim::Frame::kHeight; ++y) {
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&frame.pixels[static_cast<std::size_t>(y) *
                                                                            sim::Frame::kWidth]),
                        3 * sim::Frame::kWidth, frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0]);
        }
        frame_->pts = next_++;
        Encode(frame_);
    }

    void Finish() {
        Encode(nullptr);
        Check(av_write_trailer(format_), "APNG trailer");
        Check(avio_closep(&format_->pb), path_.string());
    }

private:
    void Encode(AVFrame* frame) {
        Check(avcodec_send_frame(codec_, frame), "APNG encoding");
        for (;;) {
            const int received = avcodec_receive_packet(codec_, packet_);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            Check(received, "APNG encoding");
            packet_->duration = 1;  // each frame shows for one step of the time base
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            Check(av_interleaved_write_frame(format_, packet_), "APNG writing");
        }
    }

    fs::path path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t next_ = 0;
};

int LitPixels(const sim::Frame& frame) {
    return static_cast<int>(std::count_if(frame.pixels.begin(), frame.pixels.end(),
                                          [](sim::Rgb p) { return p.r != 0 || p.g != 0 || p.b != 0; }));
}

// The stages side by side, full size, with a grey gap around each.
void WriteContactSheet(const fs::path& path, const std::vector<std::vector<sim::Rgb>>& tiles) {
    const int rows = static_cast<int>((tiles.size() + kColumns - 1) / kColumns);
    const int width = kColumns * (sim::Frame::kWidth + kGap) + kGap;
    const int height = rows * (sim::Frame::kHeight + kGap) + kGap;
    std::vector<sim::Rgb> sheet(static_cast<std::size_t>(width) * height, kGapColour);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int left = kGap + static_cast<int>(i % kColumns) * (sim::Frame::kWidth + kGap);
        const int top = kGap + static_cast<int>(i / kColumns) * (sim::Frame::kHeight + kGap);
        for (int y = 0; y < sim::Frame::kHeight; ++y) {
            std::copy_n(tiles[i].begin() + static_cast<std::ptrdiff_t>(y) * sim::Frame::kWidth, sim::Frame::kWidth,
                        sheet.begin() + static_cast<std::ptrdiff_t>(top + y) * width + left);
        }
    }
    app::WritePng(path, app::ImageView{width, height, sheet});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: readme_pictures OUTPUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    try {
        fs::create_directories(out);
        sim::Machine::Options options;
        options.synthesize = false;
        sim::Machine machine(options);
        machine.ScheduleKey(kKeyAt, kSpaceWord);

        AnimatedPng animation(out / "bars.png", AnimationFrameTime());
        sim::Frame hero;
        int heroLit = -1;
        std::vector<std::vector<sim::Rgb>> stages;
        machine.OnFrame([&](const sim::Frame& frame) {
            const sim::Nanoseconds now = machine.Now();
            if (frame.number >= kCycleStart && frame.number < kCycleStart + kCycleFrames) {
                if (const int lit = LitPixels(frame); lit > heroLit) {
                    heroLit = lit;
                    hero = frame;
                }
                if ((frame.number - kCycleStart) % kAnimationStep == 0) animation.Add(frame);
            }
            const std::size_t next = stages.size();
            if (next < std::size(kStages) &&
                now >= static_cast<sim::Nanoseconds>(kStages[next] * static_cast<double>(sim::kSecond))) {
                stages.push_back(frame.pixels);
            }
        });
        const int exitCode = platform::sim_target::RunOnMachine(machine, intro::BuiltInIntro());
        if (exitCode != 0) throw std::runtime_error("the intro ended with exit code " + std::to_string(exitCode));
        if (stages.size() != std::size(kStages)) throw std::runtime_error("the run ended before its last stage");
        animation.Finish();
        app::WritePng(out / "raster_bars.png", hero);
        WriteContactSheet(out / "contact.png", stages);

        std::printf("raster_bars.png  frame %llu, the most lit of frames %llu to %llu: %.1f %% of the picture\n",
                    static_cast<unsigned long long>(hero.number), static_cast<unsigned long long>(kCycleStart),
                    static_cast<unsigned long long>(kCycleStart + kCycleFrames - 1),
                    100.0 * heroLit / (sim::Frame::kWidth * sim::Frame::kHeight));
        for (const char* name : {"raster_bars.png", "contact.png", "bars.png"}) {
            std::printf("%-16s %ju bytes\n", name, static_cast<std::uintmax_t>(fs::file_size(out / name)));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "readme_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
