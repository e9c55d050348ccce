// Frames to PNG files on worker threads: each frame is encoded on one of
// them, the files are written in the order the frames were given (so that
// a run stopped early leaves the first N frames). The caller waits only
// when kMaxQueued frames are already waiting to be written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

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
        std::uint64_t sequence = 0;
        std::filesystem::path path;
        std::vector<sim::Rgb> pixels;
    };

    void Work();
    void ThrowIfFailed();

    std::mutex mutex_;
    std::condition_variable jobReady_;  // workers wait for a job
    std::condition_variable turn_;      // a worker waits for its turn to write; Add and Finish for room
    std::vector<Job> jobs_;             // given, not yet taken
    std::vector<std::vector<sim::Rgb>> spare_;  // pixel buffers to reuse
    std::uint64_t given_ = 0;
    std::uint64_t written_ = 0;  // frames written (or skipped after a failure), in order
    std::exception_ptr failure_;  // the first; later frames are skipped
    bool reported_ = false;
    bool stop_ = false;
    std::vector<std::thread> workers_;

    static constexpr std::uint64_t kMaxQueuedPerThread = 2;
    std::uint64_t maxQueued_ = 0;
};

}  // namespace app
