#include "core/engine/walk_governor.h"

#include <algorithm>

namespace wegnetz {

void WalkGovernor::begin(int maxWorkers, int processors, const Reading& first) {
    maxWorkers_ = std::max(0, maxWorkers);
    processors_ = std::max(1, processors);
    // Beside the walking thread, which appends and sorts as well as lists, two workers are
    // what a warm local disk keeps busy; more only contend. On two processors one: the walking
    // thread and one worker fill them.
    fewWorkers_ = std::min(maxWorkers_, std::clamp(processors_ - 1, 0, 2));
    allowed_.store(fewWorkers_, std::memory_order_relaxed);
    waiting_.store(false, std::memory_order_relaxed);
    measuredAt_ = first.at;
    cpuAt_ = first.use.cpu;
    sleepsAt_ = first.use.sleeps;
    listedAt_ = listed_.load(std::memory_order_relaxed);
    ownSleepsAt_ = ownSleeps_.load(std::memory_order_relaxed);
    awakeAt_ = first.awake;
    waitedBefore_ = false;
    probing_ = false;
    rateBefore_ = 0;
    holdOff_ = 0;
    backOff_ = kFirstBackOff;
}

void WalkGovernor::measure(const Reading& now) {
    const auto wall = now.at - measuredAt_;
    if (wall <= Clock::duration::zero()) return;
    const double used = std::chrono::duration<double>(now.use.cpu - cpuAt_).count() /
                        std::chrono::duration<double>(wall).count();
    const long long listings = listed_.load(std::memory_order_relaxed) - listedAt_;
    const long long own = ownSleeps_.load(std::memory_order_relaxed) - ownSleepsAt_;
    // Listings that wait put their thread to sleep; a busy machine only pushes it aside.
    const bool listingsSleep =
        now.use.sleeps < 0 || 2 * (now.use.sleeps - sleepsAt_ - own) >= listings;
    measuredAt_ = now.at;
    cpuAt_ = now.use.cpu;
    sleepsAt_ = now.use.sleeps;
    listedAt_ += listings;
    ownSleepsAt_ += own;
    // Threads that could have run all along: those awake at both ends of the interval (one
    // just woken has not had the time to use the processor yet), and the walking thread.
    const int running = std::min(now.awake, awakeAt_) + 1;
    awakeAt_ = now.awake;
    const double could = std::min(running, processors_);
    const int a = allowed_.load(std::memory_order_relaxed);
    if (used < 0.5 * could && listingsSleep) {
        // Most of what runs waits: let more run, as long as there is more to take. Twice in a
        // row before the first step, so that one interval in which the machine was busy with
        // other work does not start it. A worker more on trial is judged no more.
        probing_ = false;
        if (!waiting_.load(std::memory_order_relaxed) && !waitedBefore_) {
            waitedBefore_ = true;
            return;
        }
        waiting_.store(true, std::memory_order_relaxed);
        if (now.backlog > static_cast<std::size_t>(now.awake))
            allowed_.store(std::min(maxWorkers_, std::max(2 * a, 2)), std::memory_order_relaxed);
        return;
    }
    waitedBefore_ = false;
    const bool processorBound = used > 0.8 * could;
    if (waiting_.load(std::memory_order_relaxed)) {
        // The processors are busy again: back towards the few that the processor work needs.
        if (processorBound && a > fewWorkers_) {
            const int fewer = std::max(fewWorkers_, a / 2);
            allowed_.store(fewer, std::memory_order_relaxed);
            if (fewer == fewWorkers_) waiting_.store(false, std::memory_order_relaxed);
        }
        return;
    }
    climb(static_cast<double>(listings) / std::chrono::duration<double>(wall).count(),
          processorBound, running, now.backlog);
}

void WalkGovernor::climb(double rate, bool processorBound, int running, std::size_t backlog) {
    const int a = allowed_.load(std::memory_order_relaxed);
    if (probing_) {
        // The interval with one worker more: kept if it listed enough more, else given back
        // and not tried again for a while, for longer after every try in vain.
        probing_ = false;
        if (rate >= kGain * rateBefore_) {
            backOff_ = kFirstBackOff;
        } else {
            allowed_.store(a - 1, std::memory_order_relaxed);
            holdOff_ = backOff_;
            backOff_ = std::min(2 * backOff_, kLongestBackOff);
        }
        return;
    }
    if (holdOff_ > 0) {
        --holdOff_;
        return;
    }
    // One worker more is tried where every thread allowed runs and the processors are their
    // limit, some processor has none of them, and the items waiting would keep it busy (a
    // worker is woken for every eight: wakeWorkers).
    if (processorBound && running >= a + 1 && a < maxWorkers_ && a + 2 <= processors_ &&
        backlog >= static_cast<std::size_t>(8 * (a + 1))) {
        rateBefore_ = rate;
        probing_ = true;
        allowed_.store(a + 1, std::memory_order_relaxed);
    }
}

}  // namespace wegnetz
