#include "app/intro/png_queue.h"

#include <algorithm>

#include "app/common/background_thread.h"
#include "app/common/output_file.h"
#include "app/intro/png_writer.h"

namespace app {

PngQueue::PngQueue(int threads) {
    if (threads <= 0) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        threads = std::clamp(cores - 2, 1, kMaxThreads);
    }
    maxQueued_ = kMaxQueuedPerThread * static_cast<std::uint64_t>(threads);
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

PngQueue::~PngQueue() {
    {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [this] { return written_ == given_; });
        stop_ = true;
    }
    jobReady_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void PngQueue::Add(std::filesystem::path path, const sim::Frame& frame) {
    std::unique_lock lock(mutex_);
    ThrowIfFailed();
    turn_.wait(lock, [this] { return given_ - written_ < maxQueued_; });
    std::vector<sim::Rgb> pixels;
    if (!spare_.empty()) {
        pixels = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    pixels.assign(frame.pixels.begin(), frame.pixels.end());
    lock.lock();
    jobs_.push_back({given_++, std::move(path), std::move(pixels)});
    lock.unlock();
    jobReady_.notify_one();
}

void PngQueue::Finish() {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [this] { return written_ == given_; });
    ThrowIfFailed();
}

void PngQueue::ThrowIfFailed() {
    if (!failure_ || reported_) return;
    reported_ = true;
    std::rethrow_exception(failure_);
}

void PngQueue::Work() {
    app_common::BecomeBackgroundThread("png frames");
    std::vector<std::uint8_t> encoded;  // room kept from frame to frame
    std::unique_lock lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.erase(jobs_.begin());
        const bool skip = failure_ != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        if (!skip) {
            try {
                EncodePng({sim::Frame::kWidth, sim::Frame::kHeight, job.pixels}, PngSpeed::Fast, job.path.string(),
                          encoded);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        turn_.wait(lock, [&] { return written_ == job.sequence; });
        // A frame before this one may have failed meanwhile.
        const bool write = !skip && !failure && !failure_;
        lock.unlock();
        if (write) {
            try {
                app_common::WriteWholeFile(job.path, encoded);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        ++written_;
        spare_.push_back(std::move(job.pixels));
        turn_.notify_all();
    }
}

}  // namespace app
