/*
 * Gives an FFmpeg muxer an AVIOContext whose callbacks write into an OutputFile. FFmpeg gathers
 * bytes in the context's buffer and hands them to WritePacket, which appends them or overwrites
 * earlier ones depending on position_, and Seek moves position_. Commit must come last: without
 * it, file_ removes its temporary file when destroyed.
 */
#include "app/common/av_output.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

namespace app_common {
namespace {

constexpr int kBufferBytes = 64 * 1024;

}  // namespace

AvOutput::AvOutput(const std::filesystem::path& target) : file_(target) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer != nullptr) io_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, WritePacket, Seek);
    if (io_ == nullptr) {
        av_free(buffer);
        throw std::bad_alloc();
    }
}

AvOutput::~AvOutput() {
    // FFmpeg may have replaced the buffer given at creation, so the context's current one is
    // freed, and first, as avio_context_free leaves it alone.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
}

void AvOutput::Commit() {
    // Runs WritePacket for the bytes still buffered, so it must precede the file's commit, which
    // closes the descriptor.
    avio_flush(io_);
    file_.Commit();
}

int AvOutput::WritePacket(void* opaque, std::uint8_t* data, int size) {
    auto& self = *static_cast<AvOutput*>(opaque);
    const auto bytes = std::span<const std::uint8_t>(data, static_cast<std::size_t>(size));
    const std::uint64_t end = self.file_.Written();
    if (self.position_ >= end) {
        self.file_.Write(bytes);
    } else {
        // Over what is written (a size filled in), and any rest appended.
        const auto over = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), end - self.position_));
        // With 100 bytes written and position_ at 96, a packet of 10 overwrites 4 and appends 6.
        self.file_.WriteAt(self.position_, bytes.first(over));
        self.file_.Write(bytes.subspan(over));
    }
    self.position_ += bytes.size();
    return self.file_.Failed() ? AVERROR(EIO) : size;
}

std::int64_t AvOutput::Seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<AvOutput*>(opaque);
    const auto end = static_cast<std::int64_t>(self.file_.Written());
    std::int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return end;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = static_cast<std::int64_t>(self.position_) + offset; break;
    case SEEK_END: to = end + offset; break;
    default: return AVERROR(EINVAL);
    }
    // Only within what is written: the muxers go back to fill in, never past the end.
    if (to < 0 || to > end) return AVERROR(EINVAL);
    self.position_ = static_cast<std::uint64_t>(to);
    return to;
}

}  // namespace app_common
