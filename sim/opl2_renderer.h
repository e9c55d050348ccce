// Runs a core through time-stamped writes on a worker thread of its own.
// The worker renders strictly in order: up to each write's sample, the
// write, and so on up to the target, so the output does not depend on how
// the work is cut into batches or when the thread runs. The owner hands
// work over in batches (every kBatchSamples of progress or kBatchWrites
// writes) to keep locking rare; Take waits for everything handed over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/opl2_core.h"

namespace sim {

class Opl2Renderer {
public:
    explicit Opl2Renderer(std::unique_ptr<Opl2Core> core);
    ~Opl2Renderer();
    Opl2Renderer(const Opl2Renderer&) = delete;
    Opl2Renderer& operator=(const Opl2Renderer&) = delete;

    // A write to apply before sample w.sample (non-decreasing).
    void Queue(const Opl2CoreWrite& w);
    // Render the samples before `sample`.
    void RenderUntil(std::uint64_t sample);
    // Everything rendered and not yet taken.
    std::vector<std::int16_t> Take();
    // Samples asked for so far (all of them are delivered by Take).
    std::uint64_t Target() const { return target_; }

private:
    static constexpr std::uint64_t kBatchSamples = 64;
    static constexpr std::size_t kBatchWrites = 4096;

    void Handoff();
    void Work();
    void RenderTo(std::uint64_t sample, std::vector<std::int16_t>& out);

    // Owner's side.
    std::vector<Opl2CoreWrite> pending_;
    std::uint64_t target_ = 0;
    std::uint64_t handedTarget_ = 0;

    // Shared: changed under mutex_; the counters and stop_ are also read
    // without it while spinning.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Opl2CoreWrite> queue_;
    std::uint64_t queueTarget_ = 0;
    std::atomic<std::uint64_t> handed_ = 0;  // batches handed over
    std::atomic<std::uint64_t> done_ = 0;    // batches rendered
    std::atomic<bool> stop_ = false;
    std::vector<std::int16_t> rendered_;

    // Worker's side.
    std::unique_ptr<Opl2Core> core_;
    std::uint64_t position_ = 0;
    std::thread worker_;
};

}  // namespace sim
