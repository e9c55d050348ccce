#include "renderer.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

// The worker hands rendered samples over at least this often, so that
// samples reach the owner while a long list of steps is still being worked
// through, and memory stays bounded when the owner ran far ahead.
constexpr std::size_t kPublishSamples = 16384;

// Copies rather than swaps, so that each side keeps its own buffers: no
// allocation in the steady state, and no thread frees memory another
// thread's allocator holds (which would contend for its lock).
void Append(std::vector<std::int16_t>& to, std::vector<std::int16_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

}  // namespace

Opl2Renderer::Opl2Renderer(std::unique_ptr<Opl2Core> core)
    : core_(std::move(core)), worker_([this] { Work(); }) {}

Opl2Renderer::~Opl2Renderer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_one();
    worker_.join();
}

void Opl2Renderer::Queue(const Opl2CoreWrite& w) {
    pending_.push_back({w.sample, w.reg, w.value, true});
    target_ = std::max(target_, w.sample);
    if (pending_.size() >= kBatchSteps || target_ - handedTarget_ >= kBatchSamples) Handoff();
}

void Opl2Renderer::RenderUntil(std::uint64_t sample) {
    if (sample <= target_) return;
    target_ = sample;
    pending_.push_back({sample, 0, 0, false});
    if (pending_.size() >= kBatchSteps || target_ - handedTarget_ >= kBatchSamples) Handoff();
}

void Opl2Renderer::Take(Opl2::Wait wait, std::vector<std::int16_t>& out) {
    Handoff();
    std::unique_lock lock(mutex_);
    const auto allDone = [this] { return queue_.empty() && !busy_; };
    const auto enough = [&] {
        switch (wait) {
            case Opl2::Wait::None: return true;
            case Opl2::Wait::Some: return !rendered_.empty() || allDone();
            case Opl2::Wait::All: return allDone();
        }
        return true;
    };
    while (!enough()) {
        ownerWaiting_ = true;
        made_.wait(lock);
    }
    ownerWaiting_ = false;
    Append(out, rendered_);
}

void Opl2Renderer::Handoff() {
    if (pending_.empty()) return;
    std::unique_lock lock(mutex_);
    // Only a program that writes the chip without pause for a long time,
    // on a host that renders far slower than it runs, fills the queue.
    while (queue_.size() >= kMaxQueuedSteps) {
        ownerWaiting_ = true;
        made_.wait(lock);
    }
    ownerWaiting_ = false;
    if (workerRunning_) {
        if (queue_.empty()) {
            queue_.swap(pending_);
        } else {
            queue_.insert(queue_.end(), pending_.begin(), pending_.end());
        }
        const bool wake = workerWaiting_;
        lock.unlock();
        if (wake) work_.notify_one();
    } else {
        // The queue is empty and the worker has not touched the core: it
        // first does so after taking steps from the queue, under the lock.
        lock.unlock();
        std::vector<std::int16_t> out;
        RenderSteps(pending_, out, false);
        lock.lock();
        Append(rendered_, out);
        lock.unlock();
    }
    pending_.clear();
    handedTarget_ = target_;
}

void Opl2Renderer::Work() {
    std::vector<Step> steps;
    std::vector<std::int16_t> out;
    std::unique_lock lock(mutex_);
    workerRunning_ = true;
    for (;;) {
        while (queue_.empty() && !stop_) {
            workerWaiting_ = true;
            work_.wait(lock);
            workerWaiting_ = false;
        }
        if (stop_) return;
        steps.swap(queue_);
        busy_ = true;
        if (ownerWaiting_) made_.notify_one();  // room in the queue
        lock.unlock();
        RenderSteps(steps, out, true);
        steps.clear();
        lock.lock();
        Append(rendered_, out);
        busy_ = false;
        if (ownerWaiting_) made_.notify_one();
    }
}

// Renders `steps` into `out`; with `publish` (on the worker), hands over
// what is made every kPublishSamples.
void Opl2Renderer::RenderSteps(const std::vector<Step>& steps, std::vector<std::int16_t>& out, bool publish) {
    for (const Step& step : steps) {
        RenderTo(step.sample, out);
        if (step.write) core_->Write(step.reg, step.value);
        if (publish && out.size() >= kPublishSamples) {
            std::unique_lock lock(mutex_);
            Append(rendered_, out);
            const bool waiting = ownerWaiting_;
            lock.unlock();
            if (waiting) made_.notify_one();
        }
    }
}

void Opl2Renderer::RenderTo(std::uint64_t sample, std::vector<std::int16_t>& out) {
    if (sample <= position_) return;
    const std::size_t start = out.size();
    out.resize(start + (sample - position_));
    core_->Render(std::span(out).subspan(start));
    position_ = sample;
}

}  // namespace sim
