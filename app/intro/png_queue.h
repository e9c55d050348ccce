// Frames to PNG files on worker threads: each frame is encoded on one of
// them, the files are written in the order the frames were given (so that
// a run stopped early leaves the first N frames). The caller waits only
// when two frames a thread are already waiting to be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/common/worker.h"
#include "sim/frame.h"

namespace app {

class PngQueue {
public:
    // 0: as many as the host has cores, less the machine's and the
    // synthesis's, between 1 and kMaxThreads.
    explicit PngQueue(int threads = 0);
    // Waits for the frames already given; their failures are not reported.
    ~PngQueue();
    PngQueue(const PngQueue&) = delete;
    PngQueue& operator=(const PngQueue&) = delete;

    // Copies the frame. Throws the first failure of an earlier frame (once:
    // the frames after a failure are not written).
    void Add(std::filesystem::path path, const sim::Frame& frame);
    // Waits until every frame given is written; throws the first failure
    // unless Add has.
    void Finish();

    static constexpr int kMaxThreads = 8;

private:
    struct Job {
        std::filesystem::path path;
        std::vector<sim::Rgb> pixels;
        std::vector<std::uint8_t> encoded;  // room kept from frame to frame
    };

    app_common::Worker<Job> worker_;
};

}  // namespace app
