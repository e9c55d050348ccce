/*
 * Copies frames into reusable jobs and hands them to a worker, which gets one function to encode a
 * job and another to write its file.
 */
#include "app/intro/png_queue.h"

#include <algorithm>
#include <thread>

#include "app/common/output_file.h"
#include "app/intro/png_writer.h"

namespace app {
namespace {

constexpr std::size_t kMaxQueuedPerThread = 2;

app_common::WorkerSettings Settings(int threads) {
    if (threads <= 0) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        // Two cores are left free, so 8 cores give 6 threads. A core count of 0, returned when it
        // is unknown, is clamped to 1.
        threads = std::clamp(cores - 2, 1, PngQueue::kMaxThreads);
    }
    const std::size_t held = kMaxQueuedPerThread * static_cast<std::size_t>(threads);
    return {.name = "png frames", .threads = threads, .maxHeld = held, .spares = held};
}

}  // namespace

PngQueue::PngQueue(int threads)
    : worker_(Settings(threads),
              [](Job& job) {
                  EncodePng({sim::Frame::kWidth, sim::Frame::kHeight, job.pixels}, PngSpeed::Fast, job.path.string(),
                            job.encoded);
              },
              [](Job& job) { app_common::WriteWholeFile(job.path, job.encoded); }) {}

PngQueue::~PngQueue() { worker_.Wait(); }

void PngQueue::Add(std::filesystem::path path, const sim::Frame& frame) {
    Job job = worker_.Spare();
    job.path = std::move(path);
    // assign keeps the vector's capacity if the job has held a frame before.
    job.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    worker_.Add(std::move(job));
}

void PngQueue::Finish() { worker_.Finish(); }

}  // namespace app
