/*
 * Splits the work between an owner, which collects writes and a target sample, and a worker, which
 * turns them into samples. Handoff moves the owner's pending writes into the shared queue and
 * counts the batch in handed_; Work drains the queue, appends its samples to rendered_ and sets
 * done_ to the count it had seen. Take has everything once the two counters are equal.
 */
#include "sim/opl2_renderer.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

// Waiting threads first yield this many times before they sleep: a sleeping
// thread takes tens of microseconds to wake, as long as a batch takes to
// render, and at one batch after another that would halve the speed.
constexpr int kSpinRounds = 200;

template <typename Ready>
void SpinBriefly(Ready ready) {
    for (int i = 0; i < kSpinRounds && !ready(); ++i) std::this_thread::yield();
}

}  // namespace

// worker_ is declared last, so every member Work touches is constructed before the thread starts.
Opl2Renderer::Opl2Renderer(std::unique_ptr<Opl2Core> core)
    : core_(std::move(core)), worker_([this] { Work(); }) {}

Opl2Renderer::~Opl2Renderer() {
    {
        // Setting stop_ under the mutex keeps the worker from missing the wake between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void Opl2Renderer::Queue(const Opl2CoreWrite& w) {
    pending_.push_back(w);
    target_ = std::max(target_, w.sample);
    if (pending_.size() >= kBatchWrites || target_ - handedTarget_ >= kBatchSamples) Handoff();
}

void Opl2Renderer::RenderUntil(std::uint64_t sample) {
    target_ = std::max(target_, sample);
    if (target_ - handedTarget_ >= kBatchSamples) Handoff();
}

std::vector<std::int16_t> Opl2Renderer::Take() {
    Handoff();
    // Only the owner's thread advances handed_, so a relaxed load is enough here; the acquire on
    // done_ pairs with the worker's release.
    const auto allDone = [this] { return done_.load(std::memory_order_acquire) == handed_.load(std::memory_order_relaxed); };
    SpinBriefly(allDone);
    std::unique_lock lock(mutex_);
    idle_.wait(lock, allDone);
    return std::exchange(rendered_, {});
}

void Opl2Renderer::Handoff() {
    // A write at the sample already handed over makes no progress in target_ but must still go
    // out, hence both tests.
    if (pending_.empty() && target_ == handedTarget_) return;
    {
        std::lock_guard lock(mutex_);
        queue_.insert(queue_.end(), pending_.begin(), pending_.end());
        queueTarget_ = target_;
        handed_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_one();
    pending_.clear();
    handedTarget_ = target_;
}

void Opl2Renderer::Work() {
    std::vector<Opl2CoreWrite> writes;
    std::vector<std::int16_t> out;
    for (;;) {
        std::uint64_t target = 0;
        std::uint64_t batch = 0;
        const auto workOrStop = [this] {
            return handed_.load(std::memory_order_acquire) != done_.load(std::memory_order_relaxed) ||
                   stop_.load(std::memory_order_relaxed);
        };
        SpinBriefly(workOrStop);
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, workOrStop);
            if (stop_) return;
            writes.swap(queue_);
            target = queueTarget_;
            // One pass may cover several handoffs, so done_ is later set to this count, not
            // incremented: with 3 done and 5 handed over, it goes straight to 5.
            batch = handed_.load(std::memory_order_relaxed);
        }
        for (const Opl2CoreWrite& w : writes) {
            RenderTo(w.sample, out);
            core_->Write(w.reg, w.value);
        }
        RenderTo(target, out);
        writes.clear();
        {
            std::lock_guard lock(mutex_);
            rendered_.insert(rendered_.end(), out.begin(), out.end());
            done_.store(batch, std::memory_order_release);
        }
        out.clear();
        idle_.notify_all();
    }
}

void Opl2Renderer::RenderTo(std::uint64_t sample, std::vector<std::int16_t>& out) {
    // Several writes at one sample render nothing between them; from position 100, a write at 164
    // first renders samples 100 to 163.
    if (sample <= position_) return;
    const std::size_t start = out.size();
    out.resize(start + (sample - position_));
    core_->Render(std::span(out).subspan(start));
    position_ = sample;
}

}  // namespace sim
