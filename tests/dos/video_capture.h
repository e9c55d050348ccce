// DOSBox's video captures (Ctrl+Alt+F5): AVI files of ZMBV video, one
// picture for every frame the emulated VGA shows, read back frame by frame
// as RGB565 (DOSBox renders text modes at 16 bits a pixel).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "tests/dos/frame_compare.h"

namespace dostest {

// False when the build found no FFmpeg libraries to decode them with.
inline constexpr bool kVideoCapturesReadable = QVN_VIDEO_CAPTURES_READABLE;

struct VideoCaptureInfo {
    double framesPerSecond = 0;     // as the file declares it
    std::int64_t declaredFrames = 0;  // the video stream's frame count in the file's header
    std::int64_t decodedFrames = 0;
};

// Decodes the capture's video stream and hands each picture to `onFrame`,
// in order (a whole capture does not fit in memory). Throws
// std::runtime_error when the file cannot be read or is not 16-bit video,
// or when !kVideoCapturesReadable.
VideoCaptureInfo ReadVideoCapture(const std::filesystem::path& path,
                                  const std::function<void(const Rgb565Frame&)>& onFrame);

}  // namespace dostest
