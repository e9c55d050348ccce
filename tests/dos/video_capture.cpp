/*
 * Decodes the video stream of a capture file with FFmpeg and hands each picture to a callback as a
 * tightly packed RGB565 frame. The container yields packets, those of the chosen stream go to the
 * decoder, and finished pictures are drained after each one and once more at the end. The callback
 * runs during reading, so frames arrive before the summary is returned. A build without FFmpeg has
 * the same function, but it throws.
 */
#include "tests/dos/video_capture.h"

#include <stdexcept>

#if QVN_VIDEO_CAPTURES_READABLE
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace dostest {
namespace {

// FFmpeg's freeing functions take the address of a pointer and set it to null; here that is the
// deleter's own copy.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what) {
    throw std::runtime_error(path.string() + ": " + what);
}

Rgb565Frame ToFrame(const AVFrame& picture) {
    Rgb565Frame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    // Rows are copied singly because linesize counts bytes and may include padding. At width 320,
    // row 2 goes to pixel 640 of the frame but comes from byte 2 * linesize of the picture.
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * picture.width],
                    picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0],
                    sizeof(std::uint16_t) * picture.width);
    }
    return frame;
}

}  // namespace

VideoCaptureInfo ReadVideoCapture(const std::filesystem::path& path,
                                  const std::function<void(const Rgb565Frame&)>& onFrame) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) Fail(path, "not a readable video file");
    // Ownership is taken only after a successful open, as avformat_open_input frees the context
    // itself on failure.
    const std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) Fail(path, "no stream information");
    const AVCodec* codec = nullptr;
    // Also selects the decoder, which is why `codec` is checked along with the index.
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || codec == nullptr) Fail(path, "no video stream that FFmpeg can decode");
    const AVStream* stream = format->streams[streamIndex];

    const std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        Fail(path, "the video decoder does not open");
    }
    VideoCaptureInfo info;
    // A zero numerator means the average rate is unknown, so the stream's base rate is used
    // instead.
    info.framesPerSecond = av_q2d(stream->avg_frame_rate.num != 0 ? stream->avg_frame_rate : stream->r_frame_rate);
    info.declaredFrames = stream->nb_frames;

    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> picture(av_frame_alloc());
    // One packet may yield no picture or several, so this loops until the decoder has none ready.
    const auto takePictures = [&] {
        while (avcodec_receive_frame(decoder.get(), picture.get()) == 0) {
            // ToFrame copies two bytes a pixel from a single plane, so another format would be
            // misread.
            if (picture->format != AV_PIX_FMT_RGB565LE) Fail(path, "video frames that are not RGB565");
            onFrame(ToFrame(*picture));
            ++info.decodedFrames;
            av_frame_unref(picture.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool video = packet->stream_index == streamIndex;
        const int sent = video ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
        // Released before the result is checked, for packets of other streams too, since the same
        // packet object is reused for the next read.
        av_packet_unref(packet.get());
        if (sent < 0) Fail(path, "a video packet that does not decode");
        if (video) takePictures();
    }
    // The null packet switches the decoder to draining, so it must come after the last real one.
    avcodec_send_packet(decoder.get(), nullptr);  // what the decoder still holds
    takePictures();
    return info;
}

}  // namespace dostest

#else

namespace dostest {

VideoCaptureInfo ReadVideoCapture(const std::filesystem::path&, const std::function<void(const Rgb565Frame&)>&) {
    throw std::runtime_error("built without FFmpeg: video captures cannot be read");
}

}  // namespace dostest

#endif
