// FFmpeg's objects owned by unique_ptr, and FFmpeg's error codes as text:
// what every user of the FFmpeg libraries in the host programs needs.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

namespace app_common {

// An FFmpeg error code (AVERROR) as FFmpeg words it.
inline std::string AvErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Deleters for FFmpeg's free functions, which take the pointer's address.
template <typename T, void (*Free)(T**)>
struct AvFreed {
    void operator()(T* p) const { Free(&p); }
};
using AvCodecPtr = std::unique_ptr<AVCodecContext, AvFreed<AVCodecContext, avcodec_free_context>>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFreed<AVFrame, av_frame_free>>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvFreed<AVPacket, av_packet_free>>;
using AvResamplerPtr = std::unique_ptr<SwrContext, AvFreed<SwrContext, swr_free>>;
using AvPoolPtr = std::unique_ptr<AVBufferPool, AvFreed<AVBufferPool, av_buffer_pool_uninit>>;

}  // namespace app_common
