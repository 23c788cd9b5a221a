// The queue of a walk that reads ahead: the walking thread hands out the items of its list in
// order, workers take them, list them and put each listing back in its place in a ring, and
// the walking thread takes the listings in list order; with the sleep and wake of the workers
// and of the walking thread.
//
// The parts and who moves them
// ----------------------------
// Items are numbered as the list holds them: 0, 1, 2, ... Three counters and a ring:
//
//   taken  (the walking thread's own loop index, not stored here): every item below it has
//          been taken back by the walking thread, its listing appended to the list.
//   next_  the first item nobody has claimed. Whoever lists an item moves it on by one with a
//          compare-exchange (claim, claimOwn); end() sets it past every item.
//   limit_ the first item not handed out. Only the walking thread raises it (handOut), never
//          past taken + window.
//
//   taken <= next_ <= limit_ <= taken + window   (next_ past limit_ only after end())
//
// Item k lives in place k % window of the ring: tasks_ holds what to list, slots_ its listing
// once read, ready_ whether the listing is there. A place passes through three states:
//
//   free     nothing in it (ready_ false, slots_ empty)
//   handed   tasks_ names item k, k < limit_; claimed or not
//   ready    the claimant has put the listing in slots_ and set ready_ (publish)
//
// and back to free when the walking thread takes the listing (take). The walking thread writes
// the task of a place for item k only once k - window < taken: the item that used the place
// before has been taken back, so no lister reads the place any more.
//
// Invariants
// ----------
// - Each item is listed once: next_ moves only by compare-exchange from k to k + 1, and the
//   one whose exchange succeeds owns item k.
// - Items are claimed in list order (next_ only grows by one), and the walking thread takes
//   their listings in list order whoever read them: the result is the one-at-a-time walk's,
//   byte for byte.
// - At most `window` listings are handed out and not taken: the memory of listings read ahead
//   is bounded.
// - The walking thread never waits for an item nobody owns: it claims its next item itself
//   when nobody has (claimOwn), and waits (sleepUntilReady) only for one a worker owns, which
//   that worker publishes. A wake that comes late or not at all costs speed, never the walk.
// - cancel() never waits: it takes the lock only for an empty section, and nobody holds the
//   lock across a listing (only across a wake or the start of a thread).
//
// Why each memory order is enough
// -------------------------------
// - limit_: the walking thread writes the tasks of the places it hands out, then stores
//   limit_ with release; a claimant loads limit_ with acquire before its compare-exchange, so
//   a limit above k shows it the task of item k (written before any store that raised limit_
//   past k).
// - next_: relaxed. It carries no data, only the right to list one item; the compare-exchange
//   is atomic whatever its order, so two exchanges from the same k cannot both succeed. What
//   the claimant then reads came through limit_.
// - ready_: the claimant moves the listing into slots_, then stores ready_ (seq_cst, see the
//   handshake); the walking thread loads it with acquire before it moves the listing out, so it
//   sees the whole listing. Its store of false when it takes the place is relaxed: the place is
//   handed out again only by a later release store of limit_, which carries the false and the
//   emptied slot to the next claimant.
// - The handshake between a publishing claimant and the walking thread going to sleep: the
//   claimant stores ready_ then loads walkerAsleep_; the walking thread stores walkerAsleep_
//   (under the lock) then loads ready_ in its wait's condition. Each thread stores, then loads
//   what the other stored: only seq_cst on all four puts the two stores in one order that both
//   threads see, so that at least one of them sees the other's store. Either the claimant sees
//   walkerAsleep_ and notifies under the lock (which the walking thread holds from its check
//   until it is inside wait(), so the notify cannot fall between the two), or the walking
//   thread sees ready_ and does not sleep. With release and acquire alone both could read the
//   old values, and the walking thread would sleep on a listing that is there. Its store of
//   false after waking is relaxed: a claimant that still sees true only takes the lock in vain.
// - active_: how many workers are awake, or woken and about to be. Changed under the lock;
//   read without it only as a hint (should one more be woken, may a worker go on): relaxed.
// - cancelled_: cancel() stores it (seq_cst), then takes the lock and gives it back at once
//   (the empty lock), then notifies. A sleeper checks it under the lock before it waits: either
//   it took the lock after the empty section, and the lock's release and acquire show it the
//   store; or it was inside wait() already, released the lock there, and the notify reaches it.
//   Without the empty section the store and the notify could both fall between its check and
//   its wait(), and it would sleep for ever. Loads elsewhere (a worker between two listings, the
//   walking thread's loop) need not see it at once: relaxed would do; they use the default.
// - sleeping_, wakes_, ending_: under the lock only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace wegnetz {

template <class Task, class Result>
class ListingQueue {
  public:
    ListingQueue() = default;
    ListingQueue(const ListingQueue&) = delete;
    ListingQueue& operator=(const ListingQueue&) = delete;

    // --- the walking thread ----------------------------------------------------------------

    // Makes the ring of `window` places (at least 1), before anything is handed out and before
    // any worker runs. cancel() may come before: it touches no place.
    void open(std::size_t window) {
        window_ = window < 1 ? 1 : window;
        tasks_ = std::make_unique<Task*[]>(window_);
        slots_ = std::make_unique<Result[]>(window_);
        ready_ = std::make_unique<std::atomic<bool>[]>(window_);
    }
    std::size_t window() const { return window_; }

    // Hands out the items below `to`: taskOf(k) is item k. `to` is at most the first item not
    // taken back plus the window.
    template <class TaskOf>
    void handOut(std::size_t to, TaskOf&& taskOf) {
        const std::size_t from = limit_.load(std::memory_order_relaxed);  // only this thread
        for (std::size_t k = from; k < to; ++k) tasks_[k % window_] = &taskOf(k);
        if (to > from) limit_.store(to, std::memory_order_release);
    }

    // Claims item `index`, the next the walking thread appends, when nobody has: then it lists
    // it itself and nothing goes through the ring.
    bool claimOwn(std::size_t index) {
        std::size_t expected = index;
        return next_.load(std::memory_order_relaxed) == index &&
               next_.compare_exchange_strong(expected, index + 1, std::memory_order_relaxed);
    }

    // Whether the listing of item `index` (claimed by someone else) is there.
    bool ready(std::size_t index) const {
        return ready_[index % window_].load(std::memory_order_acquire);
    }

    // Takes the listing of item `index` out of the ring, after ready(index); frees its place.
    Result take(std::size_t index) {
        const std::size_t s = index % window_;
        Result r = std::move(slots_[s]);
        slots_[s] = Result{};
        ready_[s].store(false, std::memory_order_relaxed);
        return r;
    }

    // Items handed out that nobody has claimed yet.
    std::size_t backlog() const {
        const std::size_t n = next_.load(std::memory_order_relaxed);
        const std::size_t l = limit_.load(std::memory_order_relaxed);
        return l > n ? l - n : 0;
    }

    // Sleeps until the listing of item `index` is there; false when the walk was cancelled.
    bool sleepUntilReady(std::size_t index) {
        const std::size_t s = index % window_;
        std::unique_lock<std::mutex> lock(mutex_);
        walkerAsleep_.store(true, std::memory_order_seq_cst);
        resultReady_.wait(lock, [&] {
            return ready_[s].load(std::memory_order_seq_cst) || cancelled();
        });
        walkerAsleep_.store(false, std::memory_order_relaxed);
        return !cancelled();
    }

    // While fewer than `desired` workers are awake: wakes one that sleeps, or else starts one
    // (start() makes a thread that runs a worker's loop; false when it cannot).
    template <class Start>
    void wake(int desired, Start&& start) {
        if (active_.load(std::memory_order_relaxed) >= desired) return;
        std::lock_guard<std::mutex> lock(mutex_);
        while (active_.load(std::memory_order_relaxed) < desired) {
            if (sleeping_ > wakes_) {
                ++wakes_;
                active_.fetch_add(1, std::memory_order_relaxed);
                workAvailable_.notify_one();
                continue;
            }
            // Counted before it starts: the new worker may go to sleep at once.
            active_.fetch_add(1, std::memory_order_relaxed);
            if (!start()) {
                active_.fetch_sub(1, std::memory_order_relaxed);
                break;
            }
        }
    }

    // No more claims, not even of what the ring still holds; every worker leaves when it
    // comes to sleep.
    void end() {
        next_.store(std::numeric_limits<std::size_t>::max(), std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        workAvailable_.notify_all();
    }

    // --- any thread --------------------------------------------------------------------------

    // Claims the first item nobody has claimed, if one is handed out.
    bool claim(std::size_t& index) {
        std::size_t n = next_.load(std::memory_order_relaxed);
        while (n < limit_.load(std::memory_order_acquire)) {
            if (next_.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
                index = n;
                return true;
            }
        }
        return false;
    }

    // What item `index` is, for the one that claimed it.
    Task& task(std::size_t index) { return *tasks_[index % window_]; }

    // Puts the listing of a claimed item in its place and wakes the walking thread if it
    // sleeps. Dropped after a cancel: nobody takes it.
    void publish(std::size_t index, Result&& r) {
        if (cancelled()) return;
        const std::size_t s = index % window_;
        slots_[s] = std::move(r);
        ready_[s].store(true, std::memory_order_seq_cst);
        if (walkerAsleep_.load(std::memory_order_seq_cst)) {
            std::lock_guard<std::mutex> lock(mutex_);
            resultReady_.notify_one();
        }
    }

    // Workers awake, or woken and about to be.
    int awake() const { return active_.load(std::memory_order_relaxed); }

    // Wakes every sleeper for good: the walking thread's wait returns false, workers leave.
    // Never waits on a listing.
    void cancel() {
        cancelled_.store(true);
        { std::lock_guard<std::mutex> lock(mutex_); }
        workAvailable_.notify_all();
        resultReady_.notify_all();
    }
    bool cancelled() const { return cancelled_.load(); }

    // --- a worker ----------------------------------------------------------------------------

    // Sleeps until woken; false when the worker is to leave (end() or cancel()).
    bool sleep() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ending_ || cancelled()) return false;
        active_.fetch_sub(1, std::memory_order_relaxed);
        ++sleeping_;
        workAvailable_.wait(lock, [&] { return ending_ || cancelled() || wakes_ > 0; });
        --sleeping_;
        if (ending_ || cancelled()) return false;
        --wakes_;  // the waker counted this worker as awake again
        return true;
    }

  private:
    std::size_t window_ = 0;
    std::unique_ptr<Task*[]> tasks_;
    std::unique_ptr<Result[]> slots_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<std::size_t> limit_{0};
    std::atomic<std::size_t> next_{0};

    std::mutex mutex_;
    std::condition_variable workAvailable_;  // workers sleep here
    std::condition_variable resultReady_;    // the walking thread sleeps here
    std::atomic<bool> walkerAsleep_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> active_{0};
    int sleeping_ = 0;     // workers in sleep()
    int wakes_ = 0;        // wakes given and not yet taken
    bool ending_ = false;  // no more items: workers leave
};

}  // namespace wegnetz
