// Side work of a run (encoding pictures, writing files) on threads of its
// own while the machine runs on its thread: the caller hands over items and
// goes on, waiting only when the queue is full.
//
// Each item is worked on one of the threads. With an in-turn step too, the
// items also pass through it one at a time in the order they were given
// (frames encoded on several threads, their files written in order).
//
// The first failure (an exception of a step) is kept and thrown once, from
// the next Add or from Finish. Once a failure is kept the items not yet
// worked are skipped, but they still count as done: Finish always returns.
//
// The items done go back to a pool of spares (up to WorkerSettings::spares) that
// the caller fills again, so that their buffers are reused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace app_common {

// Called first thing on a thread of side work: names it (for top, perf and
// the like; at most 15 characters) and schedules it as batch work, so that
// waking it never preempts the thread that woke it: the kernel places it on
// an idle core, or runs it at the next tick, and the machine's thread is
// not held up for a row of PNG or a block of a file.
void BecomeBackgroundThread(const char* name);

struct WorkerSettings {
    const char* name = "worker";  // of the threads
    int threads = 1;
    std::size_t maxHeld = 1;  // items given and not yet done before Add waits
    std::size_t spares = 0;   // items done kept for Spare
};

template <typename Item>
class Worker {
public:
    using Step = std::function<void(Item&)>;

    // `work` runs on one of the threads for each item; `inTurn`, when given,
    // after it, in the order the items were given.
    Worker(WorkerSettings settings, Step work, Step inTurn = {})
        : settings_(settings), work_(std::move(work)), inTurn_(std::move(inTurn)) {
        try {
            for (int i = 0; i < settings_.threads; ++i) threads_.emplace_back([this] { Run(); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    // The items not yet started are dropped; those in work are waited for.
    // A failure not yet thrown is not reported.
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // An item done, to fill again, or a new one.
    Item Spare() {
        const std::lock_guard lock(mutex_);
        if (spare_.empty()) return Item{};
        Item item = std::move(spare_.back());
        spare_.pop_back();
        return item;
    }

    // Waits while WorkerSettings::maxHeld items are held. Throws the failure kept
    // if not yet thrown; after a failure the item is dropped.
    void Add(Item item) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return given_ - finished_ < settings_.maxHeld || failure_; });
        if (failure_) {
            ThrowOnce();
            return;
        }
        queue_.push_back({given_++, std::move(item)});
        lock.unlock();
        ready_.notify_one();
    }

    // Waits until every item given is done (or skipped).
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_ == given_; });
    }
    // Waits as Wait does; throws the failure kept if not yet thrown.
    void Finish() {
        Wait();
        const std::lock_guard lock(mutex_);
        ThrowOnce();
    }

    // A failure is kept (thrown or not); the items after it are skipped.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }

private:
    struct Entry {
        std::uint64_t sequence = 0;
        Item item;
    };

    static void Attempt(const Step& step, Item& item, std::exception_ptr& failure) {
        try {
            step(item);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    void ThrowOnce() {
        if (!failure_ || reported_) return;
        reported_ = true;
        std::rethrow_exception(failure_);
    }

    void Run() {
        BecomeBackgroundThread(settings_.name);
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            Entry entry = std::move(queue_.front());
            queue_.pop_front();
            const bool skip = failure_ != nullptr;
            lock.unlock();
            std::exception_ptr failure;
            if (!skip) Attempt(work_, entry.item, failure);
            lock.lock();
            if (inTurn_) {
                done_.wait(lock, [&] { return stop_ || finished_ == entry.sequence; });
                if (stop_) return;
                // An item before this one may have failed meanwhile.
                if (!skip && !failure && !failure_) {
                    lock.unlock();
                    Attempt(inTurn_, entry.item, failure);
                    lock.lock();
                }
            }
            // With one thread or in turn the first failure in time is the
            // first in order.
            if (failure && !failure_) {
                failure_ = failure;
                failed_.store(true, std::memory_order_release);
            }
            ++finished_;
            if (spare_.size() < settings_.spares) spare_.push_back(std::move(entry.item));
            done_.notify_all();
        }
    }

    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        ready_.notify_all();
        done_.notify_all();
        for (auto& thread : threads_) thread.join();
    }

    const WorkerSettings settings_;
    const Step work_;
    const Step inTurn_;

    std::mutex mutex_;
    std::condition_variable ready_;  // the threads wait for an item
    std::condition_variable done_;   // an item is done: for room, for a turn, for Finish
    std::deque<Entry> queue_;        // given, not yet started
    std::vector<Item> spare_;
    std::uint64_t given_ = 0;
    std::uint64_t finished_ = 0;  // done or skipped; in order with an in-turn step
    std::exception_ptr failure_;  // the first
    std::atomic<bool> failed_ = false;
    bool reported_ = false;
    bool stop_ = false;
    std::vector<std::thread> threads_;  // last: they use the rest
};

}  // namespace app_common
