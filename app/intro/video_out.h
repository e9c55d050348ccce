// A run as a video file with its sound: H.264 (x264) pictures and AAC
// sound in MP4 or Matroska, through the FFmpeg libraries. Written whole or
// not at all, like every output (app/common/output_file.h).
//
// Pictures come at the machine's own frame rate (283220 / 4041 = 70.086 Hz,
// each frame shown from the retrace that completed it) or at 60 per second,
// where each picture is the frame on the screen at that moment. The sound is
// resampled from 49716 Hz to 48000 Hz, which AAC takes.
//
// The encoding runs on a thread of its own, a few frames behind the run;
// a failure there is thrown from a later call or from Finish (once; the
// frames and samples after it are dropped).
#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "sim/frame.h"
#include "sim/types.h"

namespace app {

class VideoOut {
public:
    struct Settings {
        int fps = 0;                 // 0: the machine's own rate; else 60
        bool monitorAspect = false;  // shown as 4:3 (720 x 540) instead of square pixels
    };

    // Opens the encoders and the file; throws std::runtime_error
    // (app_common::OutputError when the file cannot be made).
    VideoOut(const std::filesystem::path& path, Settings settings);
    ~VideoOut();
    VideoOut(const VideoOut&) = delete;
    VideoOut& operator=(const VideoOut&) = delete;

    // A frame completed at virtual time `now`.
    void Frame(sim::Nanoseconds now, const sim::Frame& frame);
    // The next samples of the run, from virtual time 0 on.
    void Samples(std::span<const std::int16_t> samples);
    // The run ended at `end`: the last pictures and sound, the file
    // completed. Throws std::runtime_error.
    void Finish(sim::Nanoseconds end);

private:
    struct Impl;  // the encoders and the file, used by the encoding thread
    struct Work;  // a frame or samples, for that thread
    class Encoder;  // the encoding thread
    // Frames and samples held between the run and the encoder, at most.
    static constexpr std::size_t kQueued = 8;

    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Encoder> encoder_;  // after impl_: stopped before it goes
    bool finished_ = false;
};

}  // namespace app
