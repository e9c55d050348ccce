// An FFmpeg muxer's output through an OutputFile: whole or absent, like
// every output (output_file.h). The muxer writes in order and seeks back
// only to fill in what it has written (sizes, a header completed at the
// end), never past the end.
#pragma once

#include <filesystem>

#include "app/common/output_file.h"

struct AVIOContext;

namespace app_common {

class AvOutput {
public:
    // Opens the file; throws OutputError.
    explicit AvOutput(const std::filesystem::path& target);
    ~AvOutput();
    AvOutput(const AvOutput&) = delete;
    AvOutput& operator=(const AvOutput&) = delete;

    // For AVFormatContext::pb, with AVFMT_FLAG_CUSTOM_IO set.
    AVIOContext* Context() const { return io_; }
    OutputFile& File() { return file_; }
    const OutputFile& File() const { return file_; }
    // Flushes what the context holds and commits the file; throws OutputError.
    void Commit();

private:
    static int WritePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    OutputFile file_;
    std::uint64_t position_ = 0;  // where the muxer writes next
    AVIOContext* io_ = nullptr;
};

}  // namespace app_common
