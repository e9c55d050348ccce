// Runs a core through time-stamped writes on a worker thread of its own.
//
// The owner's calls form a list of steps: each write (apply before sample
// w.sample) and each RenderUntil target (a cut: the samples before it are
// asked for). The worker renders the span between two consecutive steps
// with one call of the core, so the core always sees the same cuts for the
// same calls, however the list is split into batches and whenever the
// thread runs. (The fast core's output depends on where its rendering is
// cut; the accurate core's does not.)
//
// The owner hands steps over in batches (at kBatchSamples of progress,
// kBatchSteps steps, or when it takes samples) and never waits for the
// worker except to take everything (Wait::All), to take at least some
// (Wait::Some), or when kMaxQueuedSteps are already waiting. Both sides
// block on condition variables; neither spins. Until the worker thread
// first runs (on a busy host a new thread can wait milliseconds to be
// scheduled) the owner renders its batches itself, so that the start of a
// run does not wait for the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "chip.h"
#include "core.h"

namespace sim {

class Opl2Renderer {
public:
    explicit Opl2Renderer(std::unique_ptr<Opl2Core> core);
    ~Opl2Renderer();
    Opl2Renderer(const Opl2Renderer&) = delete;
    Opl2Renderer& operator=(const Opl2Renderer&) = delete;

    // A write to apply before sample w.sample (non-decreasing).
    void Queue(const Opl2CoreWrite& w);
    // Render the samples before `sample`; a cut unless no later than what
    // is already asked for.
    void RenderUntil(std::uint64_t sample);
    // Appends to `out` what has been rendered and not yet taken; `wait`
    // says how much to wait for.
    void Take(Opl2::Wait wait, std::vector<std::int16_t>& out);
    // Samples asked for so far (all of them are delivered by Wait::All).
    std::uint64_t Target() const { return target_; }

private:
    static constexpr std::uint64_t kBatchSamples = 2048;
    static constexpr std::size_t kBatchSteps = 1024;
    static constexpr std::size_t kMaxQueuedSteps = std::size_t{1} << 20;

    struct Step {
        std::uint64_t sample = 0;
        std::uint8_t reg = 0;
        std::uint8_t value = 0;
        bool write = false;  // else a cut
    };

    void Handoff();
    void Work();
    void RenderSteps(const std::vector<Step>& steps, std::vector<std::int16_t>& out, bool publish);
    void RenderTo(std::uint64_t sample, std::vector<std::int16_t>& out);

    // Owner's side.
    std::vector<Step> pending_;
    std::uint64_t target_ = 0;
    std::uint64_t handedTarget_ = 0;

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable work_;  // the worker waits for steps
    std::condition_variable made_;  // the owner waits for samples or room
    std::vector<Step> queue_;
    bool busy_ = false;             // the worker is rendering steps it took
    bool workerRunning_ = false;    // the worker thread has started; it renders from now on
    bool workerWaiting_ = false;
    bool ownerWaiting_ = false;
    bool stop_ = false;
    std::vector<std::int16_t> rendered_;

    // The worker's side (the owner's before the worker runs).
    std::unique_ptr<Opl2Core> core_;
    std::uint64_t position_ = 0;
    std::thread worker_;
};

}  // namespace sim
