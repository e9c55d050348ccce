// The side-work threads: items through one or several threads, in turn in
// the order given, the queue bounded, the first failure thrown once and
// never a caller left waiting, spare items handed back, and a worker
// destroyed mid-work. No test waits for time: threads are held back on
// latches until what the test needs has happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/worker.h"

namespace {

using app_common::Worker;
using app_common::WorkerSettings;

// What the steps did, from any thread.
struct Log {
    std::mutex mutex;
    std::vector<int> worked;
    std::vector<int> inTurn;
    void Worked(int id) {
        const std::lock_guard lock(mutex);
        worked.push_back(id);
    }
    void InTurn(int id) {
        const std::lock_guard lock(mutex);
        inTurn.push_back(id);
    }
};

std::vector<int> Upto(int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(i);
    return ids;
}

TEST(Worker, KeepsTheOrderGivenInTurnThoughTheWorkEndsOutOfOrder) {
    // Item 0's work ends only after the three after it have been worked, on
    // four threads; the in-turn step still sees 0, 1, 2, ... one at a time.
    constexpr int kItems = 12;
    Log log;
    std::latch laterWorked(3);
    std::atomic<int> inside = 0, overlaps = 0;
    Worker<int> worker({.name = "test order", .threads = 4, .maxHeld = 4},
                       [&](int& id) {
                           if (id == 0) laterWorked.wait();
                           log.Worked(id);
                           if (id >= 1 && id <= 3) laterWorked.count_down();
                       },
                       [&](int& id) {
                           if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                           log.InTurn(id);
                           inside.fetch_sub(1);
                       });
    for (int i = 0; i < kItems; ++i) worker.Add(i);
    worker.Finish();
    EXPECT_EQ(log.inTurn, Upto(kItems));
    ASSERT_EQ(log.worked.size(), std::size_t{kItems});
    EXPECT_NE(log.worked[0], 0) << "item 0 was worked first: the test shows nothing";
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(Worker, AddWaitsWhileTheQueueIsFull) {
    // Each item's work starts only once the caller has given as many as the
    // queue takes; had Add not waited, the caller would be further ahead.
    constexpr int kItems = 100;
    constexpr std::size_t kHeld = 3;
    std::atomic<int> added = 0;
    int mostAhead = 0;  // items given past those done, as the work sees it
    Worker<int> worker({.name = "test bound", .maxHeld = kHeld}, [&](int& id) {
        const int full = std::min(id + static_cast<int>(kHeld), kItems);
        for (int seen = added.load(); seen < full; seen = added.load()) added.wait(seen);
        mostAhead = std::max(mostAhead, added.load() - id);
    });
    for (int i = 0; i < kItems; ++i) {
        worker.Add(i);
        added.fetch_add(1);
        added.notify_all();
    }
    worker.Finish();
    EXPECT_EQ(mostAhead, static_cast<int>(kHeld));
}

struct FailureCase {
    const char* name;
    int threads;
    bool inTurn;         // with an in-turn step
    int failsInWork;     // -1: none
    int failsInTurn;     // -1: none
    int alsoFailsFirst;  // -1: none; else an item after the failing one that fails earlier in time
    int reported;        // the item named by the failure thrown
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class WorkerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WorkerFailure, IsThrownOnceAndTheItemsAfterItAreSkipped) {
    const FailureCase& c = GetParam();
    constexpr int kItems = 40;
    constexpr int kHeld = 4;
    Log log;
    std::latch laterFailed(c.alsoFailsFirst >= 0 ? 1 : 0);
    const auto fail = [](int id) { throw std::runtime_error("item " + std::to_string(id)); };
    Worker<int>::Step inTurn;
    if (c.inTurn) {
        inTurn = [&](int& id) {
            if (id == c.failsInTurn) fail(id);
            log.InTurn(id);
        };
    }
    Worker<int> worker({.name = "test failure", .threads = c.threads, .maxHeld = kHeld},
                       [&](int& id) {
                           if (id == c.alsoFailsFirst) {
                               laterFailed.count_down();
                               fail(id);
                           }
                           if (id == c.failsInWork) {
                               laterFailed.wait();
                               fail(id);
                           }
                           log.Worked(id);
                       },
                       inTurn);
    int thrown = 0;
    std::string what;
    const auto attempt = [&](auto call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            ++thrown;
            what = e.what();
        }
    };
    for (int i = 0; i < kItems; ++i) attempt([&] { worker.Add(i); });
    EXPECT_TRUE(worker.Failed());
    attempt([&] { worker.Finish(); });
    attempt([&] { worker.Finish(); });  // returns at once, throws no more
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(what, "item " + std::to_string(c.reported));
    // Nothing after the failure reaches the in-turn step, everything before it does.
    if (c.inTurn) {
        EXPECT_EQ(log.inTurn, Upto(c.reported));
    }
    // Skipped once the failure is kept: on one thread none is worked after
    // it, on several at most those taken meanwhile (the queue's room).
    int workedAfter = 0;
    for (const int id : log.worked) workedAfter += id > c.reported;
    EXPECT_LE(workedAfter, c.threads == 1 ? 0 : kHeld - 1) << "of " << kItems;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WorkerFailure,
    ::testing::Values(FailureCase{"InWorkOnOneThread", 1, false, 2, -1, -1, 2},
                      FailureCase{"InWorkBeforeItsTurn", 3, true, 5, -1, -1, 5},
                      FailureCase{"InTurn", 3, true, -1, 5, -1, 5},
                      // Item 6 fails first, while item 5 is worked: 5 is the failure, being first in order.
                      FailureCase{"FirstInOrderNotInTime", 3, true, 5, -1, 6, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Worker, HandsBackTheItemsDoneUpToItsSpares) {
    Worker<std::vector<int>> worker({.name = "test spares", .maxHeld = 4, .spares = 2},
                                    [](std::vector<int>& numbers) { numbers.clear(); });
    std::vector<const int*> given;
    for (int i = 0; i < 3; ++i) {
        std::vector<int> numbers(1000, i);
        given.push_back(numbers.data());
        worker.Add(std::move(numbers));
    }
    worker.Finish();
    const std::vector<int> first = worker.Spare(), second = worker.Spare(), third = worker.Spare();
    // The storage of two of the items given, emptied by the work; then new ones.
    for (const auto* spare : {&first, &second}) {
        EXPECT_TRUE(spare->empty());
        EXPECT_GE(spare->capacity(), 1000u);
        EXPECT_NE(std::find(given.begin(), given.end(), spare->data()), given.end());
    }
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(third.capacity(), 0u);
}

// An item that tells when it is destroyed without having been worked.
struct Tracked {
    struct Probe {
        std::latch* dropped = nullptr;
        bool worked = false;
        ~Probe() {
            if (!worked) dropped->count_down();
        }
    };
    int id = 0;
    std::unique_ptr<Probe> probe;
};

TEST(Worker, DestroyedUnfinishedDropsTheItemsWaitingAndEndsItsThreads) {
    // Two threads: item 0 is worked until the waiting items are dropped,
    // item 1 is worked and waits for its turn; the rest wait for a thread.
    constexpr int kItems = 6;
    std::latch started(2), dropped(kItems - 2);
    Log log;
    {
        Worker<Tracked> worker({.name = "test drop", .threads = 2, .maxHeld = kItems},
                               [&](Tracked& item) {
                                   item.probe->worked = true;
                                   started.count_down();
                                   if (item.id == 0) dropped.wait();
                                   log.Worked(item.id);
                               },
                               [&](Tracked& item) { log.InTurn(item.id); });
        for (int i = 0; i < kItems; ++i) {
            Tracked item{i, std::make_unique<Tracked::Probe>()};
            item.probe->dropped = &dropped;
            worker.Add(std::move(item));
        }
        started.wait();
    }
    EXPECT_EQ(log.worked.size(), 2u);
    EXPECT_TRUE(log.inTurn.empty());
}

}  // namespace
