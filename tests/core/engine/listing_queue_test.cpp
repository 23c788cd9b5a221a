// The queue of listings read ahead: every item is listed once, whoever lists it, and the
// walking thread takes the listings in list order; a cancel wakes every sleeper at once, even
// while a listing hangs. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "core/engine/listing_queue.h"
#include "support/row_names.h"

namespace wegnetz {
namespace {

struct Task {
    std::size_t number = 0;
    std::atomic<int> listings{0};
};

struct Listing {
    std::size_t number = SIZE_MAX;
    std::vector<int> body;  // something to move that a torn copy would show
};

using Queue = ListingQueue<Task, Listing>;

Listing list(Task& t) {
    t.listings.fetch_add(1);
    return {t.number, std::vector<int>(t.number % 7 + 1, static_cast<int>(t.number))};
}

// Workers as the walk runs them: claim, list, publish; sleep when there is nothing to claim.
struct Workers {
    Queue& queue;
    std::size_t most;
    std::vector<std::thread> threads;

    void work() {
        while (true) {
            std::size_t index = 0;
            if (queue.claim(index)) {
                queue.publish(index, list(queue.task(index)));
                continue;
            }
            if (!queue.sleep()) return;
        }
    }
    void wake(int desired) {
        queue.wake(desired, [this] {
            if (threads.size() >= most) return false;
            threads.emplace_back([this] { work(); });
            return true;
        });
    }
    void join() {
        for (auto& t : threads) t.join();
    }
};

struct Row {
    const char* name;
    std::size_t window;
    int workers;
    std::size_t items;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class QueueRun : public ::testing::TestWithParam<Row> {};

TEST_P(QueueRun, ListsEveryItemOnceAndGivesTheListingsInListOrder) {
    const Row& row = GetParam();
    auto tasks = std::make_unique<Task[]>(row.items);
    for (std::size_t k = 0; k < row.items; ++k) tasks[k].number = k;
    Queue queue;
    queue.open(row.window);
    Workers workers{queue, static_cast<std::size_t>(row.workers), {}};
    for (std::size_t j = 0; j < row.items; ++j) {
        queue.handOut(std::min(row.items, j + queue.window()),
                      [&](std::size_t k) -> Task& { return tasks[k]; });
        workers.wake(row.workers);
        // Now and then leave the workers the time to claim the item the walk needs next.
        if (j % 2 == 1) std::this_thread::yield();
        Listing l;
        if (queue.claimOwn(j)) {
            l = list(tasks[j]);
        } else {
            // Sleep at once, not spin: the handshake with the publishing worker is what is tried.
            if (!queue.ready(j)) {
                ASSERT_TRUE(queue.sleepUntilReady(j));
            }
            l = queue.take(j);
        }
        ASSERT_EQ(l.number, j);
        ASSERT_EQ(l.body, std::vector<int>(j % 7 + 1, static_cast<int>(j)));
    }
    queue.end();
    workers.join();
    for (std::size_t k = 0; k < row.items; ++k)
        ASSERT_EQ(tasks[k].listings.load(), 1) << "item " << k;
}

INSTANTIATE_TEST_SUITE_P(Rings, QueueRun,
                         ::testing::Values(Row{"NoWorker", 8, 0, 500},
                                           Row{"OnePlaceOneWorker", 1, 1, 3000},
                                           Row{"FewPlacesManyWorkers", 3, 6, 5000},
                                           Row{"ManyPlacesManyWorkers", 64, 6, 20000}),
                         testing::RowName{});

TEST(QueueCancel, WakesTheWalkingThreadAndTheWorkersWhileAListingHangs) {
    Queue queue;
    queue.open(4);
    auto tasks = std::make_unique<Task[]>(4);
    queue.handOut(1, [&](std::size_t k) -> Task& { return tasks[k]; });

    // One worker claims item 0 and hangs in its listing; another sleeps with nothing to claim.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> claimed{false};
    std::thread hung([&] {
        std::size_t index = 0;
        ASSERT_TRUE(queue.claim(index));
        claimed = true;
        released.wait();
        queue.publish(index, list(queue.task(index)));
    });
    while (!claimed) std::this_thread::yield();
    ASSERT_FALSE(queue.claimOwn(0));
    std::atomic<bool> workerLeft{false};
    std::thread sleeper;
    queue.wake(1, [&] {
        sleeper = std::thread([&] {
            while (queue.sleep()) {
            }
            workerLeft = true;
        });
        return true;
    });

    auto walker = std::async(std::launch::async, [&] { return queue.sleepUntilReady(0); });
    queue.cancel();
    EXPECT_FALSE(walker.get());
    sleeper.join();
    EXPECT_TRUE(workerLeft);
    EXPECT_FALSE(queue.ready(0));

    // The listing that hung comes back after all: dropped, nobody takes it.
    release.set_value();
    hung.join();
    EXPECT_FALSE(queue.ready(0));
}

TEST(QueueEnd, LeavesWhatTheRingStillHoldsUnclaimed) {
    Queue queue;
    queue.open(8);
    auto tasks = std::make_unique<Task[]>(8);
    queue.handOut(8, [&](std::size_t k) -> Task& { return tasks[k]; });
    std::size_t index = 0;
    ASSERT_TRUE(queue.claim(index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(queue.backlog(), 7u);
    queue.end();
    EXPECT_FALSE(queue.claim(index));
    EXPECT_FALSE(queue.claimOwn(1));
    EXPECT_EQ(queue.backlog(), 0u);
    // A worker coming to sleep after the end leaves at once.
    EXPECT_FALSE(queue.sleep());
}

}  // namespace
}  // namespace wegnetz
