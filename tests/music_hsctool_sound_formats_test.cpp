// hsctool render's sound formats, read back through the FFmpeg libraries:
// each file's codec, rate, length and level against the WAV of the same
// render; extensions and rates refused before any work.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/app_process.h"

namespace {

using app_test::Expand;
using app_test::Result;
using app_test::ScratchDir;

// Runs hsctool as a separate process and judges what it wrote by decoding the output with FFmpeg.
// A suite-wide set-up renders one reference WAV and keeps its measured length and level; the
// parameterized cases then render the same module to other formats through Render, decode them
// through ReadSound and compare the level with that reference. The last test skips Render and
// checks that bad arguments are turned down with a message and status 2.
const std::string kModule = QVN_BINARY_DIR "/assets/music_module.hsc";
constexpr double kSeconds = 4;
constexpr int kChipRate = 49716;

struct Sound {
    bool opened = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int rate = 0, channels = 0;
    // Counted per channel, so dividing by rate gives seconds.
    std::int64_t samples = 0;
    double rms = 0;  // of samples scaled to -1..1
};

// Brings integer and float formats to one scale so that levels compare across codecs: 16384 in S16
// and 1073741824 in S32 both give 0.5. Only plane 0 is read, which covers mono whether packed or
// planar. An unlisted format fails the test and counts as silence.
double SampleAt(const AVFrame& frame, int i) {
    const std::uint8_t* data = frame.data[0];
    switch (frame.format) {
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const std::int16_t*>(data)[i] / 32768.0;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: return reinterpret_cast<const std::int32_t*>(data)[i] / 2147483648.0;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(data)[i];
    default: ADD_FAILURE() << "sample format " << frame.format; return 0;
    }
}

// Every sample of the file's audio stream, decoded (mono: the first
// channel's plane or every sample).
Sound ReadSound(const std::string& path) {
    Sound sound;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return sound;
    // Taken over only after a successful open, so each return below closes the input.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closer(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) return sound;
    const AVCodecParameters* p = format->streams[0]->codecpar;
    sound.codec = p->codec_id;
    sound.rate = p->sample_rate;
    sound.channels = p->ch_layout.nb_channels;
    const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
    // Declared after closer and therefore destroyed before it: the decoder goes first, then the
    // input.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
        avcodec_alloc_context3(decoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (avcodec_parameters_to_context(codec.get(), p) < 0 || avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return sound;
    }
    // Set only once the decoder is open. A failure just before this leaves codec, rate and
    // channels filled in but opened false, so callers must test opened first.
    sound.opened = true;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double squares = 0;
    // One packet may yield no frame or several, so this takes frames until the decoder has none
    // ready.
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame) == 0) {
            for (int i = 0; i < frame->nb_samples; ++i) {
                const double v = SampleAt(*frame, i);
                squares += v * v;
            }
            sound.samples += frame->nb_samples;
        }
    };
    while (av_read_frame(format, packet) == 0) {
        if (avcodec_send_packet(codec.get(), packet) == 0) drain();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, which releases frames it still
    // holds back. Without it the sample count could fall short at the end.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    sound.rms = sound.samples > 0 ? std::sqrt(squares / static_cast<double>(sound.samples)) : 0;
    return sound;
}

// The caller's options follow the fixed arguments. Expand resolves the "@/" in out against dir,
// where the tests then look for the file.
Result Render(const ScratchDir& dir, const std::string& out, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"render", kModule, out, "--seconds", std::to_string(kSeconds)};
    args.insert(args.end(), options.begin(), options.end());
    return app_test::RunIn(dir, app_test::kHsctool, Expand(args, dir));
}

class HsctoolSoundFormats : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite, and the derived parameterized suite inherits it, so
    // both suites render a reference of their own before their first test.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScratchDir>("hsctool_formats");
        const Result r = Render(*dir_, "@/reference.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        reference_ = ReadSound(*dir_ / "reference.wav");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static inline std::unique_ptr<ScratchDir> dir_;
    static inline Sound reference_;
};

TEST_F(HsctoolSoundFormats, TheWavReadsBackAsTheChipsSamples) {
    EXPECT_EQ(reference_.codec, AV_CODEC_ID_PCM_S16LE);
    EXPECT_EQ(reference_.rate, kChipRate);
    // Exact, with no tolerance: 4 s * 49716 Hz = 198864 samples.
    EXPECT_EQ(reference_.samples, std::llround(kSeconds * kChipRate));
    // Also keeps silence from serving as the divisor in the level comparison of the format cases.
    EXPECT_GT(reference_.rms, 0.02) << "the music plays";
}

struct FormatCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string out;
    std::vector<std::string> options;
    AVCodecID codec;
    int rate;
    double lengthTolerance;  // seconds
    double levelTolerance;   // of the reference's RMS (MP3's low-pass filter takes some 5 %)
    // GoogleTest finds this by argument-dependent lookup and prints the short name for the
    // parameter.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class HsctoolSoundFormat : public HsctoolSoundFormats, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(HsctoolSoundFormat, ReadsBackAtItsRateAsLongAndAsLoudAsTheWav) {
    const FormatCase& c = GetParam();
    const Result r = Render(*dir_, "@/" + c.out, c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const Sound sound = ReadSound(*dir_ / c.out);
    // Fatal, because a file that did not open can leave rate at 0, the divisor below.
    ASSERT_TRUE(sound.opened) << c.out;
    EXPECT_EQ(sound.codec, c.codec) << avcodec_get_name(sound.codec);
    EXPECT_EQ(sound.rate, c.rate);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_NEAR(static_cast<double>(sound.samples) / sound.rate, kSeconds, c.lengthTolerance);
    EXPECT_NEAR(sound.rms / reference_.rms, 1.0, c.levelTolerance);
}

// Without --rate, FLAC is expected at the chip's rate, while Vorbis, Opus and MP3 are expected at
// 48000. FLAC is lossless, hence zero length tolerance and 1e-9 on level. Resampled WAV and FLAC
// may be one sample off, and 0.001 s allows the lossy codecs 48 samples at 48000 Hz. The capitals
// in c.FLAC check that the extension's case doesn't matter. Each case writes its own file name, as
// the directory is shared.
INSTANTIATE_TEST_SUITE_P(
    Files, HsctoolSoundFormat,
    ::testing::Values(
        FormatCase{"WavAt44100", "a.wav", {"--rate", "44100"}, AV_CODEC_ID_PCM_S16LE, 44100, 1.0 / 44100, 0.01},
        FormatCase{"Flac", "b.flac", {}, AV_CODEC_ID_FLAC, kChipRate, 0, 1e-9},
        FormatCase{"FlacAt48000", "c.FLAC", {"--rate", "48000"}, AV_CODEC_ID_FLAC, 48000, 1.0 / 48000, 0.01},
        FormatCase{"Vorbis", "d.ogg", {}, AV_CODEC_ID_VORBIS, 48000, 0.001, 0.02},
        FormatCase{"VorbisAt22050", "e.ogg", {"--rate", "22050"}, AV_CODEC_ID_VORBIS, 22050, 0.001, 0.02},
        FormatCase{"Opus", "f.opus", {}, AV_CODEC_ID_OPUS, 48000, 0.001, 0.02},
        FormatCase{"Mp3", "g.mp3", {}, AV_CODEC_ID_MP3, 48000, 0.001, 0.1},
        FormatCase{"Mp3At44100", "h.mp3", {"--rate", "44100"}, AV_CODEC_ID_MP3, 44100, 0.001, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// The input missing.hsc is not created here, so an error about the extension or rate, rather than
// about the input, shows that the arguments are checked first.
TEST_F(HsctoolSoundFormats, RefusesOtherExtensionsAndRatesWith2BeforeAnyWork) {
    struct Case {
        std::vector<std::string> args;
        // Matched as a substring after "hsctool: ", so a case may give just the start of the
        // message. 7999 is a whole number yet expects the same wording as 44100.5, so that message
        // covers the range too.
        std::string error;
    };
    const std::string kinds = ".wav, .flac, .ogg, .opus, .mp3, .vgm, .dro";
    for (const Case& c : {
             Case{{"render", "@/missing.hsc", "@/x.aac"}, "@/x.aac: not a format render writes (by the extension: " + kinds + ")"},
             Case{{"render", "@/missing.hsc", "@/noextension"}, "@/noextension: not a format render writes"},
             Case{{"render", "@/missing.hsc", "@/x.opus", "--rate", "44100"},
                  "--rate: Opus takes 48000, 24000, 16000, 12000, 8000 Hz, not 44100"},
             Case{{"render", "@/missing.hsc", "@/x.mp3", "--rate", "96000"}, "--rate: MP3 takes 48000, 44100,"},
             Case{{"render", "@/missing.hsc", "@/x.vgm", "--rate", "44100"}, "--rate: not taken by VGM output"},
             Case{{"render", "@/missing.hsc", "@/x.wav", "--rate", "7999"}, "--rate: expected a whole number of Hz"},
             Case{{"render", "@/missing.hsc", "@/x.wav", "--rate", "44100.5"}, "--rate: expected a whole number"},
             Case{{"play", "@/missing.hsc", "--rate", "44100"}, "--rate: not taken by play"},
         }) {
        const Result r = app_test::RunIn(*dir_, app_test::kHsctool, Expand(c.args, *dir_));
        EXPECT_EQ(r.status, 2) << r.err;
        // The expected text is expanded like the arguments, since the message quotes the output
        // path in its resolved form.
        EXPECT_NE(r.err.find("hsctool: " + Expand(c.error, *dir_)), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(*dir_ / "x.aac"));
}

}  // namespace
